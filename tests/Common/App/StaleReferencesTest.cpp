// Scripts that keep references to actors beyond their deletion get a script
// error and never read the freed actor (this suite is also run under
// AddressSanitizer).
#include "Common/App/LuaState.h"
#include "Common/App/ScriptObjects.h"
#include "Common/Scene/Actor.h"
#include "Common/Scene/Graphic.h"
#include "tests/Common/Scene/SceneFixtures.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <tolua++.h>

#include <string>

namespace AppTest {
namespace {

using namespace Zobrel;

// Reads the object in argument 1 through LuaToObject; Name relies on this lookup to raise the
// error for a destroyed actor instead of reading it.
Actor* ToActor(lua_State* L) { return static_cast<Actor*>(LuaToObject(L, 1, nullptr)); }

// The few bindings the script needs, as the script package makes them.
const luaL_Reg ACTOR_FUNCTIONS[] = {
    { "NewGraphic",
        [](lua_State* L) {
            // Pushes the new graphic under its tolua type, so it can be passed wherever an Actor
            // is expected.
            Graphic* graphic = SceneTest::MakeGraphic(luaL_checkstring(L, 1));
            LuaPushObject(L, graphic, "Zobrel::Graphic");
            return 1;
        } },
    { "Kill",
        [](lua_State* L) {
            // Kill only marks the actor; it stays readable until DeleteKilled runs.
            ToActor(L)->Kill();
            return 0;
        } },
    { "DeleteKilled",
        [](lua_State*) {
            Actor::DeleteKilledActors();
            return 0;
        } },
    { "Name",
        [](lua_State* L) {
            lua_pushstring(L, ToActor(L)->GetName().c_str());
            return 1;
        } },
    { nullptr, nullptr },
};

class StaleReferencesTest : public SceneTest::ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // Each test gets a fresh Lua state with tolua types for Actor and Graphic, Graphic derived
        // from Actor, and then the functions above as globals.
        L = luaL_newstate();
        luaL_openlibs(L);
        tolua_open(L);
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_usertype(L, "Zobrel::Actor");
        tolua_usertype(L, "Zobrel::Graphic");
        tolua_cclass(L, "Actor", "Zobrel::Actor", "", nullptr);
        tolua_cclass(L, "Graphic", "Zobrel::Graphic", "Zobrel::Actor", nullptr);
        tolua_endmodule(L);
        for (const luaL_Reg* function = ACTOR_FUNCTIONS; function->name; ++function)
            lua_register(L, function->name, function->func);
    }
    void TearDown() override
    {
        // The Lua state is closed first, so its references are gone before any killed actors are
        // deleted and the scene services are torn down.
        lua_close(L);
        Actor::DeleteKilledActors();
        ServicesTest::TearDown();
    }

    // Owned by the fixture: created in SetUp and closed in TearDown.
    lua_State* L = nullptr;
};

TEST_F(StaleReferencesTest, ScriptsGetAnErrorForDeletedActors)
{
    // Each of 50 rounds checks one doomed graphic twice: right after deletion, and again after a
    // fresh graphic that may reuse its memory is made.
    const char* script = R"(
        local errors = {}
        local function expectDestroyed(reference)
            local ok, message = pcall(Name, reference)
            if ok then error('a deleted actor answered: ' .. tostring(message)) end
            if not message:find('Attempt to access destroyed Zobrel::Object', 1, true) then error(message) end
            errors[#errors + 1] = message
        end
        local kept = {}
        for round = 1, 50 do
            local doomed = NewGraphic('doomed' .. round)
            assert(Name(doomed) == 'doomed' .. round)
            Kill(doomed)
            assert(Name(doomed) == 'doomed' .. round) -- killed, not yet deleted
            DeleteKilled()
            expectDestroyed(doomed)
            -- New actors may take the freed address; the old reference stays stale.
            local fresh = NewGraphic('fresh' .. round)
            assert(Name(fresh) == 'fresh' .. round)
            expectDestroyed(doomed)
            kept[#kept + 1] = fresh
        end
        for _, actor in ipairs(kept) do Kill(actor) end
        DeleteKilled()
        for _, actor in ipairs(kept) do expectDestroyed(actor) end
        return #errors
    )";
    // luaL_dostring returns 0 on success; on failure the error message is on top of the stack and
    // is printed.
    ASSERT_EQ(luaL_dostring(L, script), 0) << lua_tostring(L, -1);
    // Fifty rounds of two checks give 100 errors, plus one for each of the 50 kept graphics after
    // their own deletion, which makes 150.
    EXPECT_EQ(lua_tointeger(L, -1), 150);
}

} // namespace
} // namespace AppTest
