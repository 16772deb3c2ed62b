#include "Bindings/ValueUserdata.h"

#include "Bindings/BoundTypeCache.h"
#include "Bindings/ObjectCast.h"
#include "Bindings/RecordCasts.h"
#include "Bindings/ToluaBase.h"
#include "Bindings/ToluaHelpers.h"
#include "Common/App/ElementReference.h"

#include <lua.hpp>
#include <string>
#include <string_view>
#include <tolua++.h>

namespace Zobrel {

namespace {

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

// Whether the value is of typeName: its own class, one of its bases, or
// either's read-only twin.
bool IsKindOf(lua_State* L, int index, const char* typeName)
{
    tolua_Error error;
    if (tolua_isusertype(L, index, typeName, 0, &error))
        return true;
    const std::string twin = std::string("const ") + typeName;
    return tolua_isusertype(L, index, twin.c_str(), 0, &error);
}

std::string WithoutConst(std::string name)
{
    static constexpr std::string_view prefix = "const ";
    return name.starts_with(prefix) ? name.substr(prefix.size()) : name;
}

// Whether the class named derived has the class named base among its bases.
bool InheritsFrom(lua_State* L, const std::string& derived, const std::string& base)
{
    lua_pushliteral(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX);
    luaL_getmetatable(L, derived.c_str());
    bool inherits = false;
    if (lua_istable(L, -2) && lua_istable(L, -1)) {
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, base.c_str());
            inherits = lua_toboolean(L, -1) != 0;
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 2);
    return inherits;
}

// Whether the value may be seen as typeName. Seen as an unrelated class, it
// would be read and written past its memory (a vector viewed as a matrix):
// it goes only to its own class and its bases, and to a derived class only
// where the engine can tell the object has it (a property or collection
// record found under its base class; engine objects are cast apart).
bool MayBeSeenAs(lua_State* L, int index, const char* typeName)
{
    if (IsKindOf(L, index, typeName))
        return true;
    if (IsValueUserdata(L, index) || ToluaBase::IsConstReference(L, index) || ElementReference::From(L, index))
        return false;
    tolua_typename(L, index);
    const std::string own = WithoutConst(lua_tostring(L, -1));
    lua_pop(L, 1);
    const std::string target = WithoutConst(typeName);
    return InheritsFrom(L, target, own) && IsRecordOfClass(PointerOf(L, index), own, target);
}

int Cast(lua_State* L)
{
    // A table is cast as the value it stands for; the library would read
    // whatever its field holds as the pointer.
    if (!ReplaceInstanceTable(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    // A name with no script class (an engine class scripts do not see) has
    // no metatable, which the library's cast would index: nil, as for any
    // type the library does not know.
    if (lua_isstring(L, 2) && !IsRegisteredTypeName(L, 2)) {
        lua_pushnil(L);
        return 1;
    }
    if (lua_type(L, 2) == LUA_TSTRING && PushObjectCast(L, 1, lua_tostring(L, 2)))
        return 1;
    if (lua_type(L, 1) == LUA_TUSERDATA && lua_type(L, 2) == LUA_TSTRING && !MayBeSeenAs(L, 1, lua_tostring(L, 2))) {
        lua_pushnil(L);
        return 1;
    }
    // A callback's reference argument is retyped too: a second userdata for
    // its address would outlive the call.
    if ((IsValueUserdata(L, 1) || ToluaBase::IsConstReference(L, 1)) && lua_type(L, 2) == LUA_TSTRING) {
        lua_settop(L, 2);
        Retype(L, 1, lua_tostring(L, 2));
        lua_settop(L, 1);
        return 1;
    }
    if (ElementReference::From(L, 1) && lua_type(L, 2) == LUA_TSTRING) {
        ElementReference::PushCast(L, 1, lua_tostring(L, 2));
        return 1;
    }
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
    if (pointer && (IsValueUserdata(L, 1) || ToluaBase::IsConstReference(L, 1)) && PointerOf(L, 1) == pointer) {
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
