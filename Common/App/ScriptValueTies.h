#pragma once

struct lua_State;

namespace Zobrel {

// The stack index that keeps naming the value at `index` while more are
// pushed.
int LuaAbsoluteIndex(lua_State* L, int index);

// A script value that a userdata keeps alive where scripts cannot reach it:
// a peer table can be replaced or emptied by the script, this cannot. One
// registry table with weak keys holds each userdata's tie, so a tie goes
// with its holder.
struct ScriptValueTies {
    // Ties the value at `value` to the userdata at `holder`, replacing its
    // earlier tie; nil unties.
    static void Tie(lua_State* L, int holder, int value);
    // Pushes the value tied to the userdata at `holder`, or nil.
    static void PushTied(lua_State* L, int holder);
};

} // namespace Zobrel
