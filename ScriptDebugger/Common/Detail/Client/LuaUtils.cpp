/*
 * Helpers that read values off a Lua 5.1 stack as text and set up a state's libraries. Text comes
 * in layers: the Kelvash script table's functions are tried first through protected calls, and on
 * failure the built-in formatting is used, which may itself run a value's __tostring. DetailText
 * combines these with a walk over a table's metatable and fields. The script table's own entries
 * wrap the built-in formatters, and StackGuard brackets such work with a stack-balance check and
 * the context's hook flag.
 */
#include "ScriptDebugger/Common/Detail/Client/LuaUtils.h"

#include "ScriptDebugger/Common/Detail/Client/Context.h"
#include "ScriptDebugger/Common/KelvashAssert.h"
#include "ScriptDebugger/Common/LuaVar.h"

#include <cstdio>
#include <cstring>

namespace Kelvash::Detail {

// m_top is -1 without a state, which turns Check into a no-op; the value SetHookEnabled returns is
// kept and handed back to it in the destructor.
StackGuard::StackGuard(lua_State* L, Context* context, bool hookFlag)
    : m_context(context)
    , m_L(L)
    , m_top(L ? lua_gettop(L) : -1)
{
    if (m_context)
        m_savedHookFlag = m_context->SetHookEnabled(hookFlag);
}

StackGuard::~StackGuard()
{
    if (m_context)
        m_context->SetHookEnabled(m_savedHookFlag);
}

void StackGuard::Check(int pushed) const
{
    if (m_top >= 0)
        KELVASH_ASSERT(m_top + pushed == lua_gettop(m_L));
}

int AbsoluteIndex(lua_State* L, int index)
{
    // Pseudo-indices (registry, globals, upvalues) lie at or below LUA_REGISTRYINDEX and come back
    // unchanged; with top 5, index -2 becomes 5 - 2 + 1 = 4.
    if (index < 0 && index > LUA_REGISTRYINDEX)
        return lua_gettop(L) + index + 1;
    return index;
}

bool PushRegistryTable(lua_State* L, void* key, const char* mode, bool create)
{
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    // An existing table is left pushed with false, so true reports only a newly created table;
    // without create a missing one leaves nil pushed.
    if (!lua_isnil(L, -1) || !create)
        return false;
    lua_pop(L, 1);
    lua_newtable(L);
    // The second table becomes the metatable whose __mode makes the registry table weak.
    lua_newtable(L);
    lua_pushstring(L, mode);
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    // Stores the table under key and keeps one copy on the stack as the result.
    lua_pushlightuserdata(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return true;
}

namespace {

// The string form of a string or number slot (numbers through a copy, so the
// slot itself is not converted), up to the first zero byte; empty otherwise.
std::string PlainText(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TSTRING && lua_type(L, index) != LUA_TNUMBER)
        return {};
    // A copy is converted because lua_tostring turns a number slot into a string in place, which
    // would corrupt a key that FieldsText is walking with lua_next.
    lua_pushvalue(L, index);
    const char* text = lua_tostring(L, -1);
    std::string result = text ? text : "";
    lua_pop(L, 1);
    return result;
}

std::string AddressText(lua_State* L, int index, bool withTypeName)
{
    char buffer[512];
    if (withTypeName)
        std::snprintf(buffer, sizeof buffer, "%s: %p", lua_typename(L, lua_type(L, index)), lua_topointer(L, index));
    else
        std::snprintf(buffer, sizeof buffer, "%p", lua_topointer(L, index));
    return buffer;
}

// Calls the function below the top with the value at `index`, protected,
// and takes the result's string form. False when the call failed.
bool CallForText(lua_State* L, int index, std::string& text)
{
    lua_pushvalue(L, index);
    // The copied value is the one argument; the pcall pops it with the function, and on error the
    // message is popped, so the stack ends where it began.
    if (lua_pcall(L, 1, 1, 0) != 0) {
        lua_pop(L, 1);
        return false;
    }
    text = PlainText(L, -1);
    lua_pop(L, 1);
    return true;
}

// Calls the script table's function `name` with the value. False when there
// is no script table or the call failed.
bool CallScriptTextFunction(lua_State* L, int index, const char* name, std::string& text)
{
    // A missing entry pushes nil, whose call fails, so an absent function also falls back to the
    // built-in text.
    return GetScriptTableFunction(L, name) && CallForText(L, index, text);
}

} // namespace

bool CallToStringMeta(lua_State* L, int index, std::string& text)
{
    // Made absolute first, since the pushed metafield would shift a negative index before
    // CallForText copies the value.
    index = AbsoluteIndex(L, index);
    return luaL_getmetafield(L, index, "__tostring") && CallForText(L, index, text);
}

std::string ValueToText(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TNONE:
        return "none";
    case LUA_TNIL:
        return "nil";
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNUMBER:
    case LUA_TSTRING:
        return PlainText(L, index);
    default:
        return AddressText(L, index, true);
    }
}

std::string VarValueBuiltinText(lua_State* L, int index)
{
    index = AbsoluteIndex(L, index);
    std::string text;
    // __tostring is tried before the type is looked at, so it wins for every type that has one.
    if (CallToStringMeta(L, index, text))
        return text;
    switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
        return "nil";
    case LUA_TBOOLEAN:
    case LUA_TNUMBER:
    case LUA_TSTRING:
        return ValueToText(L, index);
    default:
        return AddressText(L, index, false);
    }
}

std::string ToStringText(lua_State* L, int index)
{
    index = AbsoluteIndex(L, index);
    std::string text;
    if (CallScriptTextFunction(L, index, "tostring", text))
        return text;
    return ValueToText(L, index);
}

std::string VarValueText(lua_State* L, int index)
{
    index = AbsoluteIndex(L, index);
    std::string text;
    if (CallScriptTextFunction(L, index, "tostring_for_varvalue", text))
        return text;
    return VarValueBuiltinText(L, index);
}

namespace {

// The fields of one value, each as ",\n    name = text".
std::string FieldsText(lua_State* L, int index)
{
    std::string text;
    // The metatable is shown through ToStringText, like a field value.
    if (lua_getmetatable(L, index)) {
        text += ",\n    (*metatable) = " + ToStringText(L, -1);
        lua_pop(L, 1);
    }
    // Only tables are walked; keys use the built-in text, while values may go through the script's
    // tostring.
    if (lua_type(L, index) != LUA_TTABLE)
        return text;
    lua_pushnil(L);
    // index must be absolute here, as the key and value pushes would move a negative one.
    while (lua_next(L, index)) {
        text += ",\n    " + ValueToText(L, -2) + " = " + ToStringText(L, -1);
        lua_pop(L, 1);
    }
    return text;
}

} // namespace

// Built as one C++ string: pushing the pieces on the Lua stack would need
// stack space for every argument.
std::string DetailText(lua_State* L, int first, int last)
{
    // Without a context the guard only checks that the stack is balanced at the end.
    StackGuard guard(L);
    std::string text;
    for (int i = first; i <= last; ++i) {
        if (i != first)
            text += ",\n";
        std::string piece;
        // A value with __tostring is shown by that text alone, without its fields.
        if (CallToStringMeta(L, i, piece))
            text += piece;
        else
            text += ToStringText(L, i) + FieldsText(L, i);
    }
    guard.Check(0);
    return text;
}

std::string FunctionDescription(const CallFrame& frame)
{
    // A name found for the frame wins; otherwise the first letter of what decides: 'C' and 't'
    // give "?", 'm' gives "main_chunk", and anything else gives e.g. "no name [defined
    // <a.lua:12>]".
    if (frame.namewhat[0] != '\0')
        return frame.name;
    switch (frame.what[0]) {
    case 'C':
    case 't':
        return "?";
    case 'm':
        return "main_chunk";
    default:
        return "no name [defined <" + std::string(frame.shortSource.data()) + ":" + std::to_string(frame.lineDefined)
            + ">]";
    }
}

bool GetScriptTableFunction(lua_State* L, const char* name)
{
    lua_pushstring(L, "Kelvash");
    // Raw reads skip any metamethods on the globals or on the Kelvash table.
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    // Drops the Kelvash table so only the field stays pushed, which may be nil.
    lua_remove(L, -2);
    return true;
}

namespace {

// A script-table function that returns the text of its first argument.
template <std::string (*Text)(lua_State*, int)>
int ScriptText(lua_State* L)
{
    // Arguments start at slot 1 of the call, so the first argument is the one formatted.
    const std::string text = Text(L, 1);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

std::string AllArgumentsDetailText(lua_State* L, int first)
{
    // tostring_detail formats every argument from first up to the top.
    return DetailText(L, first, lua_gettop(L));
}

int ScriptGetLuaVarTable(lua_State* L)
{
    lua_pushlightuserdata(L, ReferenceTableKey());
    // Pushes whatever the registry holds under ReferenceTableKey, nil when nothing is stored.
    lua_rawget(L, LUA_REGISTRYINDEX);
    return 1;
}

const luaL_Reg scriptTableFunctions[] = {
    { "tostring", ScriptText<ValueToText> },
    { "tostring_for_varvalue", ScriptText<VarValueBuiltinText> },
    { "tostring_detail", ScriptText<AllArgumentsDetailText> },
    { "get_luavar_table", ScriptGetLuaVarTable },
    { nullptr, nullptr },
};

void OpenLibrary(lua_State* L, const char* name, lua_CFunction open)
{
    // The open function runs through lua_call with the library name as its one argument, rather
    // than being called directly from C.
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

} // namespace

void RegisterScriptTable(lua_State* L)
{
    // luaL_register creates or reuses the global Kelvash table and leaves it pushed, hence the
    // pop.
    luaL_register(L, "Kelvash", scriptTableFunctions);
    lua_pop(L, 1);
}

void OpenStandardLibraries(lua_State* L)
{
    OpenLibrary(L, "", luaopen_base);
    OpenLibrary(L, LUA_TABLIBNAME, luaopen_table);
    OpenLibrary(L, LUA_STRLIBNAME, luaopen_string);
    OpenLibrary(L, LUA_MATHLIBNAME, luaopen_math);
    OpenLibrary(L, LUA_DBLIBNAME, luaopen_debug);
    // io and os are not opened here; these three base functions are removed after luaopen_base set
    // them.
    for (const char* name : { "print", "dofile", "loadfile" }) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
}

} // namespace Kelvash::Detail
