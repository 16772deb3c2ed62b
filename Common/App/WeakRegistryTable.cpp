/*
 * Finds or makes the weak-keyed registry table under a light userdata key and leaves it on the
 * stack.
 */
#include "Common/App/WeakRegistryTable.h"

#include <lua.hpp>

namespace Zobrel {

void PushWeakKeyedRegistryTable(lua_State* L, const void* key)
{
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 0);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, const_cast<void*>(key));
    // The registry stores a copy, leaving the new table on top for the caller.
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace Zobrel
