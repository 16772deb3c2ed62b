#pragma once

#include "Common/App/LuaState.h"
#include "Common/Objects/Object.h"
#include "tests/Common/Objects/FatalText.h"
#include "tests/Common/Storage/StorageFixture.h"

#include <lua.hpp>

#include <string>

namespace AppTest {

class Creature : public Zobrel::RTTIClass<Creature, Zobrel::Object> {};
class Dragon : public Zobrel::RTTIClass<Dragon, Creature> {};
class Hatchling : public Zobrel::RTTIClass<Hatchling, Dragon> {};

} // namespace AppTest

template <>
inline constexpr const char* Zobrel::RegisteredClassName<AppTest::Creature> = "Test::Creature";
template <>
inline constexpr const char* Zobrel::RegisteredClassName<AppTest::Dragon> = "Test::Dragon";
template <>
inline constexpr const char* Zobrel::RegisteredClassName<AppTest::Hatchling> = "Test::Hatchling";

namespace AppTest {

using ObjectsTest::Literally;

// The storage singletons with the temporary folder mounted as the only
// bundle, and a fresh script state.
class ScriptTest : public VandrilTest::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        bundles->MountDirectory(dir.Path());
        L = Zobrel::CreateLuaState(false);
    }
    void TearDown() override
    {
        if (L)
            lua_close(L);
        StorageTest::TearDown();
    }

    // Runs a chunk; "" on success, else the error message.
    std::string Run(const std::string& code)
    {
        if (luaL_loadbuffer(L, code.data(), code.size(), "=test") || lua_pcall(L, 0, 0, 0)) {
            std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
            lua_pop(L, 1);
            return message;
        }
        return "";
    }

    // The value of a Lua expression as text (tostring).
    std::string Eval(const std::string& expression)
    {
        const std::string error = Run("__result = tostring(" + expression + ")");
        if (!error.empty())
            return "error: " + error;
        lua_getglobal(L, "__result");
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    lua_State* L = nullptr;
};

} // namespace AppTest

