#include "Bindings/ElementReference.h"

#include <lua.hpp>
#include <tolua++.h>

namespace Zobrel {

namespace {

    // Its address marks the references.
    const char Mark = 0;
    // Keys the registry's table of each reference's owner: weak keys, so an
    // entry goes with its reference and holds the owner while it lives.
    // Scripts reach neither the table nor anything that replaces an entry.
    const char OwnersKey = 0;

    int AbsoluteIndex(lua_State* L, int index) { return index < 0 ? lua_gettop(L) + index + 1 : index; }

    void PushOwners(lua_State* L)
    {
        lua_pushlightuserdata(L, const_cast<char*>(&OwnersKey));
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_istable(L, -1))
            return;
        lua_pop(L, 1);
        lua_createtable(L, 0, 0);
        lua_createtable(L, 0, 1);
        lua_pushliteral(L, "k");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushlightuserdata(L, const_cast<char*>(&OwnersKey));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }

    // Pushes the owner of the reference at the absolute `index`.
    void PushOwner(lua_State* L, int index)
    {
        PushOwners(L);
        lua_pushvalue(L, index);
        lua_rawget(L, -2);
        lua_remove(L, -2);
    }

    void CheckOwner(lua_State* L, int index, const ElementReference& reference)
    {
        PushOwner(L, index);
        reference.checkOwner(L);
        lua_pop(L, 1);
    }

} // namespace

void ElementReference::Push(lua_State* L, void* element, const char* typeName, int owner, OwnerCheck check)
{
    owner = AbsoluteIndex(L, owner);
    auto* reference = static_cast<ElementReference*>(lua_newuserdata(L, sizeof(ElementReference)));
    *reference = { element, check, &Mark };
    luaL_getmetatable(L, typeName);
    lua_setmetatable(L, -2);
    // No peer table of its own, as the binding library marks that.
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, -2);
    PushOwners(L);
    lua_pushvalue(L, -2);
    lua_pushvalue(L, owner);
    lua_rawset(L, -3);
    lua_pop(L, 1);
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
    PushOwner(L, index);
    Push(L, reference->element, typeName, -1, reference->checkOwner);
    lua_remove(L, -2);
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
