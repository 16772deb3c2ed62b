#include "tests/Bindings/CallbackFixture.h"

#include "Bindings/ToluaBase.h"
#include "Common/Scene/Actor.h"

#include <lua.hpp>
#include <tolua++.h>

namespace BindingsTest {

namespace {

    const char* const TypeNames[] = { "Zobrel::Object", "Zobrel::Actor", "Zobrel::Graphic", "Zobrel::Control",
        "Zobrel::Scene", "Zobrel::Button", "Zobrel::Vector2", "Zobrel::RenderContext", "Zobrel::InputEvent",
        "Zobrel::Lua__Actor", "Zobrel::Lua__Graphic" };

    constexpr const char* Helpers = R"(
        calls = {}
        function record(...)
            local texts = {}
            for i = 1, select('#', ...) do texts[i] = tostring(select(i, ...)) end
            calls[#calls + 1] = table.concat(texts, ' ')
        end
        function probe(name)
            return { [name] = function(self, ...)
                local kinds = {}
                for i = 1, select('#', ...) do
                    local v = select(i, ...)
                    kinds[i] = type(v) == 'userdata' and tolua.type(v) or tostring(v)
                end
                record(table.concat(kinds, ' '))
            end }
        end
    )";

} // namespace

void CallbackTest::SetUp()
{
    L = luaL_newstate();
    luaL_openlibs(L);
    tolua_open(L);
    // Registered as the script package registers its classes: the binding
    // library's re-push of a cached value relies on the class's entry in its
    // table of bases.
    for (const char* name : TypeNames)
        tolua_usertype(L, name);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    for (const char* name : TypeNames)
        tolua_cclass(L, name, name, "", nullptr);
    tolua_endmodule(L);
    Zobrel::ToluaBase::SetMainState(L);
    Run(Helpers);
}

void CallbackTest::TearDown()
{
    CloseState();
    Zobrel::Actor::DeleteKilledActors();
    EXPECT_EQ(Zobrel::Actor::GetLiveActorCount(), 0) << "a test leaks actors";
}

void CallbackTest::CloseState()
{
    if (L)
        lua_close(L);
    L = nullptr;
}

void CallbackTest::Push(const std::string& chunk)
{
    if (luaL_dostring(L, chunk.c_str()) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

void CallbackTest::Run(const std::string& chunk)
{
    Push(chunk);
    lua_settop(L, 0);
}

void CallbackTest::Pop() { lua_pop(L, 1); }

std::string CallbackTest::TakeCalls()
{
    lua_getglobal(L, "calls");
    std::string joined;
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
        lua_rawgeti(L, -1, i);
        joined += (i > 1 ? "|" : "") + std::string(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    Run("calls = {}");
    return joined;
}

std::string CallbackTest::ErrorOf(const std::function<void()>& action)
{
    lua_pushcfunction(L, [](lua_State* state) {
        (*static_cast<const std::function<void()>*>(lua_touserdata(state, 1)))();
        return 0;
    });
    lua_pushlightuserdata(L, const_cast<std::function<void()>*>(&action));
    if (lua_pcall(L, 1, 0, 0) == 0)
        return std::string();
    std::string message = lua_tostring(L, -1);
    lua_pop(L, 1);
    return message;
}

} // namespace BindingsTest
