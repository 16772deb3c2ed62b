#pragma once

struct lua_State;

namespace Zobrel {

// Registers every type name the script package binds, each with its
// read-only twin ("const " + name), before any class is registered.
void RegisterBoundTypes(lua_State* L);

} // namespace Zobrel
