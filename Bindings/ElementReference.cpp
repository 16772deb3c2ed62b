#include "Bindings/ElementReference.h"

#include <lua.hpp>
#include <tolua++.h>

namespace Zobrel {

namespace {

    // Its address marks the references.
    const char Mark = 0;

    // The peer table's key of the owner: tolua looks names up in a value's
    // peer before its class, and scripts index with plain names.
    constexpr const char* OwnerKey = ".owner";

    int AbsoluteIndex(lua_State* L, int index) { return index < 0 ? lua_gettop(L) + index + 1 : index; }

    void CheckOwner(lua_State* L, int index, const ElementReference& reference)
    {
        lua_getfenv(L, index);
        lua_getfield(L, -1, OwnerKey);
        reference.checkOwner(L);
        lua_pop(L, 2);
    }

} // namespace

void ElementReference::Push(lua_State* L, void* element, const char* typeName, int owner, OwnerCheck check)
{
    owner = AbsoluteIndex(L, owner);
    auto* reference = static_cast<ElementReference*>(lua_newuserdata(L, sizeof(ElementReference)));
    *reference = { element, check, &Mark };
    luaL_getmetatable(L, typeName);
    lua_setmetatable(L, -2);
    lua_createtable(L, 0, 1);
    lua_pushvalue(L, owner);
    lua_setfield(L, -2, OwnerKey);
    lua_setfenv(L, -2);
}

void ElementReference::PushCast(lua_State* L, int index, const char* typeName)
{
    index = AbsoluteIndex(L, index);
    const ElementReference* reference = From(L, index);
    luaL_getmetatable(L, typeName);
    const bool bound = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!reference || !bound) {
        lua_pushnil(L);
        return;
    }
    CheckOwner(L, index, *reference);
    lua_getfenv(L, index);
    lua_getfield(L, -1, OwnerKey);
    Push(L, reference->element, typeName, -1, reference->checkOwner);
    lua_replace(L, -3);
    lua_pop(L, 1);
}

const ElementReference* ElementReference::From(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(ElementReference))
        return nullptr;
    const auto* reference = static_cast<const ElementReference*>(lua_touserdata(L, index));
    // A value kept inside its userdata points right behind its pointer; an
    // element never does.
    const bool value = reference->element == &reference->checkOwner;
    return !value && reference->mark == &Mark ? reference : nullptr;
}

void* ElementReference::PointerOf(lua_State* L, int index)
{
    void* block = lua_touserdata(L, index);
    if (!block)
        return nullptr;
    if (lua_objlen(L, index) == sizeof(ElementReference)) {
        if (const ElementReference* reference = From(L, index))
            CheckOwner(L, AbsoluteIndex(L, index), *reference);
    }
    return *static_cast<void**>(block);
}

} // namespace Zobrel
