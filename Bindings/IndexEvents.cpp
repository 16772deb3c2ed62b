#include "Bindings/IndexEvents.h"

#include <lua.hpp>

namespace Zobrel {

namespace {

// Upvalues of the events: the library's own event, then the name of the
// accessor table (".get" or ".set") as a script string.
constexpr int LibraryEvent = 1;
constexpr int AccessorName = 2;

// Hands the call to the library's event, with the stack as it came.
int CallLibraryEvent(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(LibraryEvent));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Whether the library would read the key at 2, a string, as a number (it
// then takes the element path). Most names start like no number, which
// spares the conversion; "inf" and "nan" do read as numbers.
bool IsNumberKey(lua_State* L)
{
    const char first = *lua_tostring(L, 2);
    const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '_';
    if (letter && first != 'i' && first != 'I' && first != 'n' && first != 'N')
        return false;
    return lua_isnumber(L, 2);
}

// A userdata indexed by a name.
bool IsNamedAccess(lua_State* L)
{
    return lua_type(L, 1) == LUA_TUSERDATA && lua_type(L, 2) == LUA_TSTRING && !IsNumberKey(L);
}

bool HasPeer(lua_State* L)
{
    lua_getfenv(L, 1);
    const bool none = lua_rawequal(L, -1, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    return !none;
}

// Stack: the accessor found at `index`. The library calls it through Lua; a
// C function without upvalues is called directly, with the same arguments
// at the bottom of the stack, so it sees the same thing.
bool IsPlainCFunction(lua_State* L, int index)
{
    if (!lua_iscfunction(L, index))
        return false;
    if (!lua_getupvalue(L, index, 1))
        return true;
    lua_pop(L, 1);
    return false;
}

// Stack: object, name, the level's metatable at 3. Pushes the level's
// accessor for the name (nil when it has none).
void PushAccessor(lua_State* L, int level)
{
    lua_pushvalue(L, lua_upvalueindex(AccessorName));
    lua_rawget(L, level);
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        lua_remove(L, -2);
    } else {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

// The library's walk for a name, from the object's metatable through its
// bases: a member of that name, else a getter of its ".get" table. Objects
// with a peer table, numbers and elements go to the library.
int IndexObject(lua_State* L)
{
    if (!IsNamedAccess(L) || HasPeer(L))
        return CallLibraryEvent(L);
    lua_settop(L, 2);
    if (!lua_getmetatable(L, 1))
        return CallLibraryEvent(L);
    constexpr int Level = 3;
    for (;;) {
        lua_pushvalue(L, 2);
        lua_rawget(L, Level);
        if (!lua_isnil(L, -1))
            return 1;
        lua_pop(L, 1);
        PushAccessor(L, Level);
        if (IsPlainCFunction(L, -1)) {
            const lua_CFunction getter = lua_tocfunction(L, -1);
            lua_settop(L, 2);
            return getter(L);
        }
        // An array field, or anything else the library knows what to do
        // with: nothing has happened yet, so it may start over.
        if (!lua_isnil(L, -1)) {
            lua_settop(L, 2);
            return CallLibraryEvent(L);
        }
        lua_pop(L, 1);
        if (!lua_getmetatable(L, Level)) {
            lua_pushnil(L);
            return 1;
        }
        lua_replace(L, Level);
    }
}

// Stack: table, key, value. Calls the setter a ".set" table from the
// class table up through its bases has for the key; false when none has.
bool CallClassSetter(lua_State* L)
{
    lua_pushvalue(L, 1);
    for (;;) {
        lua_pushliteral(L, ".set");
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (lua_iscfunction(L, -1)) {
                lua_pushvalue(L, 1);
                lua_pushvalue(L, 3);
                lua_call(L, 2, 0);
                return true;
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        if (!lua_getmetatable(L, -1))
            return false;
        lua_remove(L, -2);
    }
}

// A key written into a class table (`function Zobrel.Actor:Helper() end`):
// a field of the class or of a base goes to its setter; anything else is
// stored in the table, where the class's instances and those of derived
// classes find it. The library's own event would hand the write on to
// the event of the base's base with the same table, which from a class
// below the root comes back to it without end.
int AssignClassTable(lua_State* L)
{
    lua_settop(L, 3);
    if (!CallClassSetter(L)) {
        lua_settop(L, 3);
        lua_rawset(L, 1);
    }
    return 0;
}

// The library's walk for a setter of the name, from the object's metatable
// through its bases; without one (a name for the peer table) the library
// takes over.
int AssignObject(lua_State* L)
{
    if (lua_istable(L, 1))
        return AssignClassTable(L);
    if (!IsNamedAccess(L))
        return CallLibraryEvent(L);
    lua_settop(L, 3);
    if (!lua_getmetatable(L, 1))
        return CallLibraryEvent(L);
    constexpr int Level = 4;
    for (;;) {
        PushAccessor(L, Level);
        if (IsPlainCFunction(L, -1)) {
            const lua_CFunction setter = lua_tocfunction(L, -1);
            // The setter takes the object and the value.
            lua_settop(L, 3);
            lua_remove(L, 2);
            setter(L);
            return 0;
        }
        if (!lua_isnil(L, -1))
            break;
        lua_pop(L, 1);
        if (!lua_getmetatable(L, Level))
            break;
        lua_replace(L, Level);
    }
    lua_settop(L, 3);
    return CallLibraryEvent(L);
}

// Stack: a metatable on top. Its event, when it is the library's, becomes
// the replacement, which keeps the library's as its fallback.
void ReplaceEvent(lua_State* L, const char* event, lua_CFunction replacement, const char* accessors)
{
    lua_pushstring(L, event);
    lua_rawget(L, -2);
    if (!lua_iscfunction(L, -1) || lua_tocfunction(L, -1) == replacement) {
        lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, accessors);
    lua_pushcclosure(L, replacement, 2);
    lua_pushstring(L, event);
    lua_insert(L, -2);
    lua_rawset(L, -3);
}

} // namespace

void InstallIndexEvents(lua_State* L)
{
    // The registry maps each registered metatable to its type name.
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        if (lua_istable(L, -2) && lua_type(L, -1) == LUA_TSTRING) {
            lua_pushvalue(L, -2);
            ReplaceEvent(L, "__index", &IndexObject, ".get");
            ReplaceEvent(L, "__newindex", &AssignObject, ".set");
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
}

} // namespace Zobrel
