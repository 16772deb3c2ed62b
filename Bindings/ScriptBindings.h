#pragma once

#include <span>

struct lua_State;

namespace Zobrel {

// One block of the package: its registrations, made in the global table and
// in the module table "Zobrel" (which it extends).
struct ScriptBlock {
    const char* name;
    int (*open)(lua_State* L);
};

// The blocks in the order OpenScriptBindings opens them, after the type
// registrations.
std::span<const ScriptBlock> GetScriptBlocks();

// Opens the engine's script package on the game's script state, once, after
// the engine's own globals and before "Main.lua" runs. Returns 1.
int OpenScriptBindings(lua_State* L);

} // namespace Zobrel
