/*
 * Runs onClose when the state closes, at most once per registry key: a userdata only the registry
 * holds carries onClose as its __gc.
 */
#include "Bindings/StateCloseWatch.h"

namespace Zobrel {

bool WatchStateClose(lua_State* L, const char* key, lua_CFunction onClose)
{
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    const bool watched = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (watched)
        return false;
    lua_newuserdata(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, onClose);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, key);
    return true;
}

} // namespace Zobrel
