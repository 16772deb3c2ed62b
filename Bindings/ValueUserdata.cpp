#include "Bindings/ValueUserdata.h"

#include "Bindings/BoundTypeCache.h"
#include "Bindings/ObjectCast.h"
#include "Common/App/ElementReference.h"

#include <lua.hpp>
#include <tolua++.h>

#include <string_view>

namespace Zobrel {

namespace {

void* PointerOf(lua_State* L, int index) { return *static_cast<void**>(lua_touserdata(L, index)); }

// As the binding library re-types an object it pushes again under
// another name: unless the value already is of that type (the name, or a
// base or twin of its class), it takes that type.
void Retype(lua_State* L, int index, const char* typeName)
{
    tolua_Error error;
    if (tolua_isusertype(L, index, typeName, 0, &error))
        return;
    if (BoundTypeCache::PushValueMetatable(L, typeName))
        lua_setmetatable(L, index);
}

// The library's own function, kept as the guard's upvalue.
int CallGuarded(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Lua owns a value from the start, and its memory is Lua's: there is
// nothing to take or to hand over. An element belongs to its owner.
int ChangeOwnership(lua_State* L)
{
    if (IsBoundUserdata(L, 1) && !IsValueUserdata(L, 1) && !ElementReference::From(L, 1))
        return CallGuarded(L);
    lua_pushboolean(L, 0);
    return 1;
}

bool IsRegisteredTypeName(lua_State* L, int index)
{
    luaL_getmetatable(L, lua_tostring(L, index));
    const bool registered = lua_istable(L, -1);
    lua_pop(L, 1);
    return registered;
}

// A value's block holds its own class only: it is seen as that class or
// its read-only twin, never as another (whose members would read past it).
bool IsOwnClassOrTwin(lua_State* L, int index, const char* typeName)
{
    tolua_Error error;
    if (tolua_isusertype(L, index, typeName, 0, &error))
        return true;
    const auto plain = [](std::string_view name) {
        return name.starts_with("const ") ? name.substr(6) : name;
    };
    const bool twin = plain(tolua_typename(L, index)) == plain(typeName);
    lua_pop(L, 1);
    return twin;
}

int Cast(lua_State* L)
{
    // A name with no script class (an engine class scripts do not see) has
    // no metatable, which the library's cast would index: nil, as for any
    // type the library does not know.
    if (lua_isstring(L, 2) && !IsRegisteredTypeName(L, 2)) {
        lua_pushnil(L);
        return 1;
    }
    // The library would read a pointer out of anything.
    if (lua_type(L, 1) == LUA_TUSERDATA && !IsBoundUserdata(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    if (IsValueUserdata(L, 1) && lua_type(L, 2) == LUA_TSTRING) {
        lua_settop(L, 2);
        if (!IsOwnClassOrTwin(L, 1, lua_tostring(L, 2))) {
            lua_pushnil(L);
            return 1;
        }
        Retype(L, 1, lua_tostring(L, 2));
        lua_settop(L, 1);
        return 1;
    }
    if (ElementReference::From(L, 1) && lua_type(L, 2) == LUA_TSTRING) {
        ElementReference::PushCast(L, 1, lua_tostring(L, 2));
        return 1;
    }
    if (lua_type(L, 2) == LUA_TSTRING && PushObjectCast(L, 1, lua_tostring(L, 2)))
        return 1;
    return CallGuarded(L);
}

void Wrap(lua_State* L, int toluaTable, const char* name, lua_CFunction guard)
{
    lua_getfield(L, toluaTable, name);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushcclosure(L, guard, 1);
    lua_setfield(L, toluaTable, name);
}

} // namespace

void SetUpValueUserdata(lua_State* L, const char* typeName)
{
    if (BoundTypeCache::PushValueMetatable(L, typeName))
        lua_setmetatable(L, -2);
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, -2);
}

bool IsValueUserdata(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) <= sizeof(void*))
        return false;
    auto* block = static_cast<char*>(lua_touserdata(L, index));
    return *reinterpret_cast<void**>(block) == block + sizeof(void*);
}

bool IsBoundUserdata(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < sizeof(void*) || !lua_getmetatable(L, index))
        return false;
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool bound = lua_type(L, -1) == LUA_TSTRING;
    lua_pop(L, 1);
    return bound;
}

void ToluaPushReference(lua_State* L, void* pointer, const char* typeName)
{
    if (pointer && IsValueUserdata(L, 1) && PointerOf(L, 1) == pointer) {
        lua_pushvalue(L, 1);
        Retype(L, lua_gettop(L), typeName);
        return;
    }
    tolua_pushusertype(L, pointer, typeName);
}

void GuardValueUserdata(lua_State* L)
{
    lua_getglobal(L, "tolua");
    if (lua_istable(L, -1)) {
        const int tolua = lua_gettop(L);
        Wrap(L, tolua, "takeownership", &ChangeOwnership);
        Wrap(L, tolua, "releaseownership", &ChangeOwnership);
        Wrap(L, tolua, "cast", &Cast);
    }
    lua_pop(L, 1);
}

} // namespace Zobrel
