/*
 * Builds the debugger's records of Lua values and keeps expandable values reachable by number
 * through a registry table with weak keys and values. RegisterValue stores both value→number and
 * number→value in that one table, and PushValue later finds the value again by its number. Slot 0
 * holds the next free number. WriteLuaVar and ReadLuaVar carry a record's fields in the same
 * order.
 */
#include "ScriptDebugger/Common/LuaVar.h"

#include "ScriptDebugger/Common/Detail/Client/LuaUtils.h"
#include "ScriptDebugger/Common/KelvashAssert.h"

#include <lua.hpp>

namespace Kelvash {

namespace {

char referenceTableKey;

// Pushes the reference table, creating it when `create` is set; pushes nil
// when it does not exist and may not be created.
void PushReferenceTable(lua_State* L, bool create)
{
    // A newly created table gets its counter in slot 0 set to 1, so handed-out numbers start at 1
    // and 0 is never a value's number.
    const bool created = Detail::PushRegistryTable(L, &referenceTableKey, "vk", create);
    if (created) {
        lua_pushinteger(L, 1);
        lua_rawseti(L, -2, 0);
    }
}

bool IsExpandable(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TTABLE)
        return true;
    // Values other than tables count as expandable only through a metatable; lua_getmetatable
    // pushes it, so it is popped again.
    if (!lua_getmetatable(L, index))
        return false;
    lua_pop(L, 1);
    return true;
}

} // namespace

void* ReferenceTableKey()
{
    return &referenceTableKey;
}

LuaVar::LuaVar(std::int32_t thread_, lua_State* L, std::string name_, int index)
    : thread(thread_)
    , name(std::move(name_))
    , value(Detail::VarValueText(L, index))
    , type(lua_type(L, index))
    , ref(RegisterValue(L, index))
    , hasFields(ValueHasFields(L, index))
{
}

LuaVar LuaVar::Error(std::int32_t thread, std::string message)
{
    LuaVar var;
    var.thread = thread;
    var.name = "<error>";
    var.value = std::move(message);
    return var;
}

std::int32_t LuaVar::RegisterValue(lua_State* L, int index)
{
    index = Detail::AbsoluteIndex(L, index);
    if (!IsExpandable(L, index))
        return -1;
    if (lua_type(L, index) == LUA_TLIGHTUSERDATA && lua_touserdata(L, index) == &referenceTableKey)
        return -1;
    const int top = lua_gettop(L);
    PushReferenceTable(L, true);
    const int table = lua_gettop(L);
    lua_pushvalue(L, index);
    lua_rawget(L, table);
    std::int32_t number = -1;
    // Already registered: the number is reused, and its slot is rewritten when it does not hold
    // this very value.
    if (lua_isnumber(L, -1)) {
        number = static_cast<std::int32_t>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        lua_rawgeti(L, table, number);
        const bool current = lua_rawequal(L, -1, index);
        lua_pop(L, 1);
        if (!current) {
            lua_pushvalue(L, index);
            lua_rawseti(L, table, number);
        }
    } else {
        // New value: with slot 0 at 5, the counter becomes 6, then value→5 and 5→value are stored,
        // so a second registration finds 5.
        lua_pop(L, 1);
        lua_rawgeti(L, table, 0);
        number = static_cast<std::int32_t>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        lua_pushinteger(L, number + 1);
        lua_rawseti(L, table, 0);
        lua_pushvalue(L, index);
        lua_pushinteger(L, number);
        lua_rawset(L, table);
        lua_pushvalue(L, index);
        lua_rawseti(L, table, number);
    }
    // Pops the table so the stack is as it was on entry, which the assertion checks.
    lua_pop(L, 1);
    KELVASH_ASSERT(top == lua_gettop(L));
    return number;
}

bool LuaVar::ValueHasFields(lua_State* L, int index)
{
    index = Detail::AbsoluteIndex(L, index);
    const int type = lua_type(L, index);
    // Strings and numbers never show fields, even though strings may have a metatable.
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
        return false;
    if (lua_getmetatable(L, index)) {
        lua_pop(L, 1);
        return true;
    }
    if (type != LUA_TTABLE)
        return false;
    lua_pushnil(L);
    // An empty table without a metatable has no fields; a non-empty one leaves a key and a value
    // to pop.
    if (!lua_next(L, index))
        return false;
    lua_pop(L, 2);
    return true;
}

std::int32_t LuaVar::PushValue(lua_State* L) const
{
    if (ref == -1)
        return -1;
    PushReferenceTable(L, false);
    // When the table does not exist, the pushed nil stays as the result and 0 is still returned.
    if (lua_isnil(L, -1))
        return 0;
    lua_rawgeti(L, -1, ref);
    // Removes the table beneath the value so that exactly one value stays pushed.
    lua_remove(L, -2);
    return 0;
}

const char* LuaTypeName(std::int32_t type)
{
    static const char* const names[] = { "nil", "boolean", "lightuserdata", "number", "string", "table", "function",
        "userdata", "thread" };
    // Codes follow Lua's type constants; the record's default type of -1 yields the empty name.
    if (type < 0 || type > 8)
        return "";
    return names[type];
}

void WriteLuaVar(BodyWriter& writer, const LuaVar& value)
{
    writer.Int(value.thread).String(value.name).String(value.value).Int(value.type).Int(value.ref).Bool(value.hasFields);
}

bool ReadLuaVar(BodyReader& reader, LuaVar& value)
{
    return reader.Int(value.thread) && reader.String(value.name) && reader.String(value.value) && reader.Int(value.type)
        && reader.Int(value.ref) && reader.Bool(value.hasFields);
}

} // namespace Kelvash
