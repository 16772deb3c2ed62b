/*
 * Holds one hidden value per userdata in a single weak-keyed registry table keyed by TiesKey's
 * address. Indices are made absolute first, since pushing that table shifts relative ones.
 */
#include "Common/App/ScriptValueTies.h"

#include "Common/App/WeakRegistryTable.h"

#include <lua.hpp>

namespace Zobrel {

namespace {

    // Keys the registry's table of ties.
    const char TiesKey = 0;

    void PushTies(lua_State* L) { PushWeakKeyedRegistryTable(L, &TiesKey); }

} // namespace

// With five values on the stack, index -2 becomes 4.
int LuaAbsoluteIndex(lua_State* L, int index) { return index < 0 ? lua_gettop(L) + index + 1 : index; }

void ScriptValueTies::Tie(lua_State* L, int holder, int value)
{
    holder = LuaAbsoluteIndex(L, holder);
    value = LuaAbsoluteIndex(L, value);
    PushTies(L);
    lua_pushvalue(L, holder);
    lua_pushvalue(L, value);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void ScriptValueTies::PushTied(lua_State* L, int holder)
{
    holder = LuaAbsoluteIndex(L, holder);
    PushTies(L);
    lua_pushvalue(L, holder);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

} // namespace Zobrel
