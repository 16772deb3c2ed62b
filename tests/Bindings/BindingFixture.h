#pragma once

#include "Bindings/ScriptBindings.h"
#include "Common/App/ScriptObjects.h"
#include "tests/Common/App/ScriptFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace BindingsTest {

using ObjectsTest::Literally;

// A Lua expression and the text tostring makes of its value.
struct ScriptCase {
    const char* expression;
    const char* expected;
};

// A fresh script state with the whole script package opened on it, as the
// start-up opens it, and `Zobrel` as the global "Z" for short scripts.
class BindingTest : public AppTest::ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        Zobrel::OpenScriptBindings(L);
        Run("Z = Zobrel");
    }

    // Runs the chunk and expects it to succeed.
    void Check(const std::string& code) { EXPECT_EQ(Run(code), "") << code; }

    // The error a chunk raises, with the script position stripped.
    std::string ErrorOf(const std::string& code)
    {
        const std::string message = Run(code);
        const size_t colon = message.rfind("test:");
        if (colon == std::string::npos)
            return message;
        const size_t text = message.find(": ", colon + 5);
        return text == std::string::npos ? message : message.substr(text + 2);
    }

    void ExpectValues(std::initializer_list<ScriptCase> cases)
    {
        for (const ScriptCase& c : cases)
            EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    }

    void CollectGarbage() { lua_gc(L, LUA_GCCOLLECT, 0); }

    // The engine object of a global script value.
    template <class T>
    T* Global(const char* name)
    {
        lua_getglobal(L, name);
        T* object = dynamic_cast<T*>(Zobrel::LuaToObject(L, -1, nullptr));
        lua_pop(L, 1);
        return object;
    }
};

} // namespace BindingsTest
