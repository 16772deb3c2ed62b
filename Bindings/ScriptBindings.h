#pragma once

struct lua_State;

namespace Zobrel {

// Opens the engine's script package on the game's script state, once, after
// the engine's own globals and before "Main.lua" runs. Returns 1.
int OpenScriptBindings(lua_State* L);

} // namespace Zobrel
