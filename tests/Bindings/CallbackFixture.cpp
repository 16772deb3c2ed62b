/*
 * Gives binding tests a Lua state preloaded with the Lua helpers `record` and `probe`, on top of
 * BindingTest's setup. Tests run chunks whose results stay on the stack, read and clear what
 * `record` collected, and catch script errors raised by C++ actions. TearDown closes the state
 * before deleting killed actors, then expects no live actors.
 */
#include "tests/Bindings/CallbackFixture.h"

#include "Common/Scene/Actor.h"

#include <lua.hpp>

namespace BindingsTest {

namespace {

    // `probe` names each userdata argument by its tolua type and shows every other value with
    // tostring, so calls read like "Zobrel::Actor 3".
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
    BindingTest::SetUp();
    Check(Helpers);
}

void CallbackTest::TearDown()
{
    // The state is closed before killed actors are deleted and counted.
    CloseState();
    Zobrel::Actor::DeleteKilledActors();
    EXPECT_EQ(Zobrel::Actor::GetLiveActorCount(), 0) << "a test leaks actors";
    BindingTest::TearDown();
}

void CallbackTest::CloseState()
{
    if (L)
        lua_close(L);
    L = nullptr;
}

void CallbackTest::Push(const std::string& chunk)
{
    // A failed chunk still leaves one value, nil, so the caller's later Pop stays balanced.
    if (luaL_dostring(L, chunk.c_str()) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_pop(L, 1);
        lua_pushnil(L);
    }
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
    // Clearing `calls` keeps the next TakeCalls from returning these entries again.
    Check("calls = {}");
    return joined;
}

std::string CallbackTest::ErrorOf(const std::function<void()>& action)
{
    // The action runs inside lua_pcall, so a script error it raises is caught and its message is
    // left on top of the stack.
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
