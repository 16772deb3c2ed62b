/*
 * Checks the text conversions of the script table (Kelvash.tostring, tostring_for_varvalue,
 * tostring_detail) and their C++ counterparts VarValueText and VarValueBuiltinText. It also covers
 * LuaVar's value registration and FunctionDescription. The fixture owns a fresh lua_State. Text
 * runs a chunk and returns its string result or "error: " and the message. Push leaves a value on
 * the stack. Address formats a value's pointer with %p so expected table texts can be built from
 * it.
 */
#include "ScriptDebugger/Common/Detail/Client/LuaUtils.h"
#include "ScriptDebugger/Common/LuaVar.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace Kelvash;
using namespace Kelvash::Detail;

// A state with the engine's libraries and the script table, no context.
class ValueTexts : public ::testing::Test {
protected:
    // L is already created by its member initializer when this body runs.
    ValueTexts()
    {
        OpenStandardLibraries(L);
        RegisterScriptTable(L);
    }
    ~ValueTexts() override { lua_close(L); }

    // Runs code that returns one string.
    std::string Text(const char* code)
    {
        EXPECT_EQ(luaL_loadstring(L, code), 0) << code;
        if (lua_pcall(L, 0, 1, 0) != 0) {
            std::string message = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + message;
        }
        // lua_isstring also accepts numbers. Building the std::string from a char pointer stops at
        // the first NUL, so a result of 'a\0b' reads as "a".
        std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<not a string>";
        lua_pop(L, 1);
        return text;
    }

    // Pushes the value of an expression.
    void Push(const char* expression)
    {
        // A failing ASSERT here returns from Push only; the test body carries on.
        ASSERT_EQ(luaL_loadstring(L, (std::string("return ") + expression).c_str()), 0);
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    }

    std::string Address(const char* expression)
    {
        Push(expression);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%p", lua_topointer(L, -1));
        lua_pop(L, 1);
        return buffer;
    }

    lua_State* L = luaL_newstate();
};

TEST_F(ValueTexts, ScriptTableTexts)
{
    const struct {
        const char* code;
        std::string expected;
    } cases[] = {
        { "return Kelvash.tostring(nil)", "nil" },
        { "return Kelvash.tostring(true)", "true" },
        { "return Kelvash.tostring(12.5)", "12.5" },
        { "return Kelvash.tostring('ab')", "ab" },
        { "return Kelvash.tostring()", "none" },
        { "return Kelvash.tostring('a\\0b')", "a" },
        { "return Kelvash.tostring_for_varvalue()", "nil" },
        { "return Kelvash.tostring_for_varvalue(setmetatable({}, {__tostring = function() return 'x' end}))", "x" },
        { "return Kelvash.tostring_detail(1, 2)", "1,\n2" },
        { "return Kelvash.get_luavar_table() == nil and 'none yet' or 'exists'", "none yet" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.code), c.expected) << c.code;

    lua_newtable(L);
    lua_setglobal(L, "T");
    // A plain table prints as "table: " followed by the same pointer text.
    EXPECT_EQ(Text("return Kelvash.tostring(T)"), "table: " + Address("T"));
    EXPECT_EQ(Text("return Kelvash.tostring_for_varvalue(T)"), Address("T"));
    Text("T.a = 1");
    // Detail text follows the table with each field on its own line, indented four spaces.
    EXPECT_EQ(Text("return Kelvash.tostring_detail(T)"), "table: " + Address("T") + ",\n    a = 1");
}

// A raising __tostring must not leave the operation that asked for a text.
TEST_F(ValueTexts, RaisingToStringFallsBackToTheBuiltInText)
{
    Text("Bad = setmetatable({}, {__tostring = function() error('no') end})");
    const std::string address = Address("Bad");
    // With a raising __tostring, both texts fall back to the bare pointer text instead of
    // propagating the error.
    EXPECT_EQ(Text("return Kelvash.tostring_for_varvalue(Bad)"), address);
    EXPECT_EQ(Text("return Kelvash.tostring_detail(Bad)").rfind("table: " + address, 0), 0u);
    Push("Bad");
    EXPECT_EQ(VarValueText(L, -1), address);
    lua_pop(L, 1);
    // After VarValueText and the pop, the stack must be back to empty.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ValueTexts, ScriptReplacementsTakeEffectAndFailSafely)
{
    Push("{}");
    // Replacing the script-table function from Lua changes what VarValueText returns from C++.
    Text("Kelvash.tostring_for_varvalue = function() return 'v' end");
    EXPECT_EQ(VarValueText(L, -1), "v");
    Text("Kelvash.tostring_for_varvalue = function() error('broken') end");
    // A replacement that raises falls back to the built-in text.
    EXPECT_EQ(VarValueText(L, -1), VarValueBuiltinText(L, -1));
    lua_pop(L, 1);
}

// Many arguments used to need stack space for every piece of the text.
TEST_F(ValueTexts, DetailTextOfManyArgumentsStaysWithinTheStack)
{
    // Passes 7000 arguments through unpack. The text must start "1,\n2,\n3" and end with "7000".
    const std::string text = Text("local t = {} for i = 1, 7000 do t[i] = i end return Kelvash.tostring_detail(unpack(t))");
    EXPECT_EQ(text.rfind("1,\n2,\n3", 0), 0u) << text.substr(0, 40);
    EXPECT_EQ(text.substr(text.size() - 4), "7000");
}

TEST_F(ValueTexts, RegistersExpandableValuesOnce)
{
    Push("{}");
    Push("{}");
    // Registering the same table twice returns the same reference, 1. A different table gets 2.
    EXPECT_EQ(LuaVar::RegisterValue(L, -2), 1);
    EXPECT_EQ(LuaVar::RegisterValue(L, -2), 1);
    EXPECT_EQ(LuaVar::RegisterValue(L, -1), 2);
    // An empty table with no metatable has no fields, while setmetatable({}, {}) below counts as
    // having them.
    EXPECT_FALSE(LuaVar::ValueHasFields(L, -1));
    lua_settop(L, 0);

    const struct {
        const char* expression;
        bool referenced;
        bool hasFields;
    } cases[] = {
        { "12", false, false },
        { "true", false, false },
        { "function() end", false, false },
        { "'text'", true, false },
        { "{ 1 }", true, true },
        { "setmetatable({}, {})", true, true },
    };
    for (const auto& c : cases) {
        Push(c.expression);
        // -1 means the value was not registered. Numbers, booleans and functions are not; strings
        // are, but have no fields.
        EXPECT_EQ(LuaVar::RegisterValue(L, -1) != -1, c.referenced) << c.expression;
        EXPECT_EQ(LuaVar::ValueHasFields(L, -1), c.hasFields) << c.expression;
        lua_pop(L, 1);
    }
    // Registration created the luavar table that ScriptTableTexts found missing in a fresh state.
    EXPECT_EQ(Text("return type(Kelvash.get_luavar_table())"), "table");
}

TEST(FunctionDescription, NamesFrames)
{
    CallFrame frame;
    frame.what = "C";
    // A C frame is "?", and the main chunk is "main_chunk".
    EXPECT_EQ(FunctionDescription(frame), "?");
    frame.what = "main";
    EXPECT_EQ(FunctionDescription(frame), "main_chunk");
    frame.what = "Lua";
    frame.lineDefined = 4;
    std::snprintf(frame.shortSource.data(), frame.shortSource.size(), "t.lua");
    // A Lua frame without a name is described by its short source and the line where it was
    // defined.
    EXPECT_EQ(FunctionDescription(frame), "no name [defined <t.lua:4>]");
    frame.namewhat = "local";
    frame.name = "f";
    // Once a name is set, the name alone is used.
    EXPECT_EQ(FunctionDescription(frame), "f");
}

} // namespace
