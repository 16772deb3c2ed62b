/*
 * Converts script arguments into engine pointers and objects for the generated bindings, and
 * raises the script errors that go with them. The self, value, pointer and object conversions go
 * through MatchArgument. It first lets a table stand in for the bound userdata in its
 * ".c_instance" field, writing that userdata into the table's own stack slot, and then sorts the
 * value into OF_CLASS, OTHER or NONE. Callers read NONE as null, OTHER as a raised error, and
 * OF_CLASS as the pointer; the Required variants also raise on null. The other helpers truncate
 * numbers, test whether a referenced object still lives, and mark userdata as owned by Lua or not.
 */
#include "Bindings/ToluaHelpers.h"

#include "Bindings/BoundTypeCache.h"
#include "Bindings/ObjectCast.h"
#include "Common/App/ElementReference.h"
#include "Common/App/ScriptValueTies.h"
#include "Common/Objects/LiveObjects.h"

#include <cmath>
#include <cstdlib>

namespace Zobrel {

namespace {

    // `typeName` is the twin ("const T"): T, the twin and derived classes.
    bool IsOfType(lua_State* L, int index, const char* typeName)
    {
        return BoundTypeCache::IsOfType(L, index, typeName);
    }

    // The "const " of the twin is left out: scripts know the class by its
    // own name.
    const char* ScriptClassName(const char* typeName) { return typeName + 6; }

    void CheckSelf(lua_State* L, const char* typeName, const char* member)
    {
        if (MatchArgument(L, 1, typeName) == ArgumentMatch::OF_CLASS)
            return;
        if (member)
            luaL_error(L, "invalid 'self' to '%s' (%s expected, got %s)", member, ScriptClassName(typeName),
                luaL_typename(L, 1));
        luaL_error(L, "invalid 'self' (%s expected, got %s)", ScriptClassName(typeName), luaL_typename(L, 1));
    }

    // Any userdata at least as large as a ScriptObjectReference is read as one; smaller userdata
    // and other values give null.
    const ScriptObjectReference* AsReference(lua_State* L, int index)
    {
        if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < sizeof(ScriptObjectReference))
            return nullptr;
        return static_cast<const ScriptObjectReference*>(lua_touserdata(L, index));
    }

} // namespace

namespace {

    // What the value at `index` stands for: a table with a bound userdata in
    // its ".c_instance" field is replaced by it (OF_CLASS here means only
    // that); one with anything else there is OTHER; any other value is left
    // alone (NONE). The field is read raw: a check runs no script code, and
    // a table stands only for what it holds itself.
    ArgumentMatch StandIn(lua_State* L, int index)
    {
        if (lua_type(L, index) != LUA_TTABLE)
            return ArgumentMatch::NONE;
        // Made absolute, because the pushes below would shift a negative index.
        index = LuaAbsoluteIndex(L, index);
        lua_pushliteral(L, ".c_instance");
        lua_rawget(L, index);
        if (IsBoundUserdata(L, -1)) {
            // The userdata overwrites the table in its own slot and is popped from the top, so
            // later reads of `index` see it.
            lua_replace(L, index);
            return ArgumentMatch::OF_CLASS;
        }
        // A nil field marks an ordinary table, which the conversions then treat as no object; any
        // other field value is a mismatch.
        const bool standsForNothing = lua_isnil(L, -1);
        lua_pop(L, 1);
        return standsForNothing ? ArgumentMatch::NONE : ArgumentMatch::OTHER;
    }

} // namespace

bool ReplaceInstanceTable(lua_State* L, int index)
{
    StandIn(L, index);
    return lua_type(L, index) != LUA_TTABLE;
}

ArgumentMatch MatchArgument(lua_State* L, int index, const char* typeName)
{
    if (StandIn(L, index) == ArgumentMatch::OTHER)
        return ArgumentMatch::OTHER;
    switch (lua_type(L, index)) {
    case LUA_TUSERDATA:
        return IsOfType(L, index, typeName) ? ArgumentMatch::OF_CLASS : ArgumentMatch::OTHER;
    case LUA_TLIGHTUSERDATA:
        // No script object: the library would read memory at the address.
        return ArgumentMatch::OTHER;
    // Nil, numbers, strings and plain tables all land here, and the pointer and object conversions
    // turn them into null.
    default:
        return ArgumentMatch::NONE;
    }
}

std::int64_t ToluaToInteger(lua_State* L, int index, lua_Number fallback)
{
    return TruncateToLow32Bits(tolua_tonumber(L, index, fallback));
}

// Keeps the low 32 bits as an unsigned value: -1 becomes 4294967295.
std::int64_t TruncateToLow32Bits(double number)
{
    constexpr double Modulus = 4294967296.0;
    if (!std::isfinite(number))
        return 0;
    // fmod keeps the sign of its first argument, so a negative remainder is moved up by the
    // modulus; 4294967297.9 truncates to 4294967297 and wraps to 1.
    double low = std::fmod(std::trunc(number), Modulus);
    if (low < 0)
        low += Modulus;
    return static_cast<std::int64_t>(low);
}

// Unwinds (Lua errors are C++ exceptions here).
void RaiseWrongKind(lua_State* L, int index, const char* typeName, const char* member)
{
    if (member)
        luaL_error(L, "bad argument #%d to '%s' (%s expected, got %s)", index, member, ScriptClassName(typeName),
            luaL_typename(L, index));
    else
        luaL_error(L, "bad argument #%d (%s expected, got %s)", index, ScriptClassName(typeName), luaL_typename(L, index));
    std::abort(); // not reached: luaL_error unwinds
}

void* ToluaToSelf(lua_State* L, const char* typeName, const char* member)
{
    CheckSelf(L, typeName, member);
    // A null pointer here is reported as an access to a deleted object, not as a wrong type.
    void* self = ElementReference::PointerOf(L, 1);
    if (!self)
        luaL_error(L, "Attempt to access a deleted %s", ScriptClassName(typeName));
    return self;
}

Object* ToluaToSelfObject(lua_State* L, const char* typeName, const char* member)
{
    CheckSelf(L, typeName, member);
    return LuaToObject(L, 1, nullptr);
}

int ToluaToScriptValue(lua_State* L, int index)
{
    // A missing trailing argument is padded with nil so that `index` names a real slot: with a top
    // of 1 and an index of 3, slots 2 and 3 become nil.
    if (lua_gettop(L) < index) {
        luaL_checkstack(L, index - lua_gettop(L), "too many arguments");
        lua_settop(L, index);
    }
    return index;
}

void* ToluaToValue(lua_State* L, int index, const char* typeName, const char* member)
{
    // Unlike ToluaToPointer, nil is an error here too.
    if (MatchArgument(L, index, typeName) != ArgumentMatch::OF_CLASS)
        RaiseWrongKind(L, index, typeName, member);
    return ElementReference::PointerOf(L, index);
}

void* ToluaToPointer(lua_State* L, int index, const char* typeName, const char* member)
{
    // RaiseWrongKind unwinds, so OTHER never reaches the pointer read below.
    switch (MatchArgument(L, index, typeName)) {
    case ArgumentMatch::NONE:
        return nullptr;
    case ArgumentMatch::OTHER:
        RaiseWrongKind(L, index, typeName, member);
    case ArgumentMatch::OF_CLASS:
        break;
    }
    return ElementReference::PointerOf(L, index);
}

Object* ToluaToObject(lua_State* L, int index, const char* typeName, const char* member)
{
    switch (MatchArgument(L, index, typeName)) {
    case ArgumentMatch::NONE:
        return nullptr;
    case ArgumentMatch::OTHER:
        RaiseWrongKind(L, index, typeName, member);
    case ArgumentMatch::OF_CLASS:
        break;
    }
    return LuaToObject(L, index, nullptr);
}

void* ToluaToCollected(lua_State* L, const char* typeName)
{
    // Only a userdata of the type that Lua owns as its class or a base gives the pointer stored at
    // the start of its block; anything else gives null.
    if (lua_type(L, 1) != LUA_TUSERDATA || !IsOfType(L, 1, typeName) || !LuaOwnsAsItsClassOrABase(L, 1))
        return nullptr;
    return *static_cast<void**>(lua_touserdata(L, 1));
}

const void* ToluaToAddress(lua_State* L, int index)
{
    if (!ReplaceInstanceTable(L, index) || !IsBoundUserdata(L, index))
        return nullptr;
    return *static_cast<void**>(lua_touserdata(L, index));
}

void* ToluaToRequiredPointer(lua_State* L, int index, const char* typeName, const char* member)
{
    // Nil passes ToluaToPointer as null, so the Required variants raise on it here with the same
    // message.
    void* pointer = ToluaToPointer(L, index, typeName, member);
    if (!pointer)
        RaiseWrongKind(L, index, typeName, member);
    return pointer;
}

Object* ToluaToRequiredObject(lua_State* L, int index, const char* typeName, const char* member)
{
    Object* object = ToluaToObject(L, index, typeName, member);
    if (!object)
        RaiseWrongKind(L, index, typeName, member);
    return object;
}

bool IsScriptReferenceAlive(lua_State* L, int index)
{
    // A reference counts as alive only while its address still maps to the id it recorded, so a
    // new object at a reused address does not count.
    if (const ScriptObjectReference* reference = AsReference(L, index))
        return reference->object && LiveObjects::FindId(reference->object) == reference->objectId;
    // Other typed userdata only need their address to be registered as live, with any id.
    const void* address = tolua_tousertype(L, index, nullptr);
    return address && LiveObjects::FindId(address) != 0;
}

void ToluaRegisterOwned(lua_State* L, int index)
{
    tolua_register_gc(L, index);
    // Object references also record Lua's ownership beyond the library's collection mark.
    if (IsObjectReference(L, index))
        NoteLuaOwnership(LuaToObject(L, index, nullptr));
}

void ReleaseFromLua(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA)
        return;
    // Takes the address off the library's "tolua_gc" table; when that table is missing, nothing
    // changes.
    void* address = *static_cast<void**>(lua_touserdata(L, index));
    lua_pushliteral(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, address);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

} // namespace Zobrel
