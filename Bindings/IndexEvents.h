#pragma once

struct lua_State;

namespace Zobrel {

// Gives every registered metatable indexing events that answer the common
// cases (a method or a field of an object with no peer table, by a name that
// is not a number) without the binding library's general walk, and hand
// everything else to the library's own events, which they keep. Called once
// every class is registered.
void InstallIndexEvents(lua_State* L);

} // namespace Zobrel
