/*
 * Wraps pointers to values inside engine objects as script userdata that also record the owner,
 * the owner's live id and an optional held check. Pushing looks the value up in a cache keyed by
 * its address, and it reuses the cached userdata only while owner and id still match. Reading back
 * checks that the owner is alive and still holds the value before the pointer is returned.
 */
#include "Bindings/MemberValues.h"

#include "Bindings/ToluaHelpers.h"
#include "Common/App/ScriptObjects.h"
#include "Common/Objects/LiveObjects.h"

#include <lua.hpp>
#include <tolua++.h>

namespace Zobrel {

namespace {

    const MemberValueReference* AsMemberValue(lua_State* L, int index)
    {
        // Only a userdata exactly the size of a reference counts as one; any other userdata is
        // left to the binding library.
        if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(MemberValueReference))
            return nullptr;
        return static_cast<const MemberValueReference*>(lua_touserdata(L, index));
    }

} // namespace

void LuaPushMemberValue(lua_State* L, void* value, Object* owner, const char* typeName, MemberHeldCheck held)
{
    if (!value) {
        lua_pushnil(L);
        return;
    }
    // With no owner the id is 0, and both the reuse test and the read-back test compare against
    // it.
    const int ownerId = owner ? LiveObjects::FindId(owner) : 0;
    luaL_getmetatable(L, typeName);
    if (!lua_istable(L, -1))
        luaL_error(L, "no script class %s", typeName);
    PushValueCache(L); // metatable cache
    lua_pushlightuserdata(L, value);
    lua_rawget(L, -2); // metatable cache cached
    const MemberValueReference* cached = AsMemberValue(L, -1);
    // A cached value is not reused if its owner died, or if its owner's address now belongs to an
    // object with another id.
    if (cached && cached->owner == owner && cached->ownerId == ownerId) {
        // The stack holds metatable, cache, cached: the cached value takes the metatable's slot
        // and the cache is popped, leaving only it.
        lua_replace(L, -3);
        lua_pop(L, 1);
        return;
    }
    lua_pop(L, 1);
    auto* reference = static_cast<MemberValueReference*>(lua_newuserdata(L, sizeof(MemberValueReference)));
    *reference = { value, owner, ownerId, held };
    lua_pushvalue(L, -3);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, TOLUA_NOPEER);
    lua_setfenv(L, -2);
    // When the cache is not a table, the new value is pushed without being cached.
    if (lua_istable(L, -2)) {
        lua_pushlightuserdata(L, value);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_replace(L, -3);
    lua_pop(L, 1);
}

void* LuaToMemberValue(lua_State* L, int index, void* fallback)
{
    if (lua_isnoneornil(L, index))
        return fallback;
    const MemberValueReference* reference = AsMemberValue(L, index);
    if (!reference)
        return tolua_tousertype(L, index, fallback);
    if (reference->owner) {
        // As for engine objects: without the check, only a value whose owner
        // is gone altogether is refused.
        const int id = LiveObjects::FindId(reference->owner);
        if (id == 0 || (IsDestroyedObjectCheckOn() && id != reference->ownerId))
            luaL_error(L, "Attempt to access destroyed Zobrel::Object (object id: %d, reference id: %d)", id,
                reference->ownerId);
        if (reference->held && !reference->held(reference->owner, reference->value))
            luaL_error(L, "Attempt to access a %s its owner no longer holds", tolua_typename(L, index));
    }
    return reference->value;
}

void* ToluaToSelfMember(lua_State* L, const char* typeName, const char* member)
{
    ToluaToSelf(L, typeName, member); // the class check
    return LuaToMemberValue(L, 1, nullptr);
}

void* ToluaToMember(lua_State* L, int index, const char* typeName, const char* member)
{
    ToluaToPointer(L, index, typeName, member);
    return LuaToMemberValue(L, index, nullptr);
}

void* ToluaToRequiredMember(lua_State* L, int index, const char* typeName, const char* member)
{
    void* value = ToluaToMember(L, index, typeName, member);
    // Null, from nil or from a reference to a null value, is refused for a required argument.
    if (!value)
        RaiseWrongKind(L, index, typeName, member);
    return value;
}

} // namespace Zobrel
