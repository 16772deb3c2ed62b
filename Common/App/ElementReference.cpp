/*
 * Implements script references to elements: Push builds a userdata holding the element pointer,
 * the owner check and the address of the file-local Mark, gives it the bound class's metatable and
 * ties it to its owner's value. From recognizes one by its size, its mark and the check that it
 * holds no value of its own. PointerOf and PushCast push the tied owner and run the check before
 * they hand out the pointer or a recast reference.
 */
#include "Common/App/ElementReference.h"

#include "Common/App/ScriptValueTies.h"

#include <lua.hpp>
#include <tolua++.h>

namespace Zobrel {

namespace {

    // Its address marks the references.
    const char Mark = 0;
    // The check expects the owner's value on top, so the owner is pushed, checked and popped,
    // leaving the stack as it was.
    void CheckOwner(lua_State* L, int index, const ElementReference& reference)
    {
        ScriptValueTies::PushTied(L, index);
        reference.checkOwner(L);
        lua_pop(L, 1);
    }

} // namespace

void ElementReference::Push(lua_State* L, void* element, const char* typeName, int owner, OwnerCheck check)
{
    // Made absolute first, because pushing the userdata would shift a relative index such as -1.
    owner = LuaAbsoluteIndex(L, owner);
    auto* reference = static_cast<ElementReference*>(lua_newuserdata(L, sizeof(ElementReference)));
    *reference = { element, check, &Mark };
    luaL_getmetatable(L, typeName);
    lua_setmetatable(L, -2);
    // No peer table of its own, as the binding library marks that.
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, -2);
    ScriptValueTies::Tie(L, -1, owner);
}

void ElementReference::PushCast(lua_State* L, int index, const char* typeName)
{
    index = LuaAbsoluteIndex(L, index);
    const ElementReference* reference = From(L, index);
    luaL_getmetatable(L, typeName);
    const bool bound = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!reference || !bound) {
        lua_pushnil(L);
        return;
    }
    CheckOwner(L, index, *reference);
    ScriptValueTies::PushTied(L, index);
    // Owner -1 is the tied owner pushed just above, so the new reference shares it; lua_remove
    // then drops that copy, leaving only the new reference.
    Push(L, reference->element, typeName, -1, reference->checkOwner);
    lua_remove(L, -2);
}

const ElementReference* ElementReference::From(lua_State* L, int index)
{
    // Checking the size first keeps the field reads inside the block.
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
            CheckOwner(L, LuaAbsoluteIndex(L, index), *reference);
    }
    // The first pointer-sized word is the element for a reference, the same place the binding
    // library reads any value.
    return *static_cast<void**>(block);
}

} // namespace Zobrel
