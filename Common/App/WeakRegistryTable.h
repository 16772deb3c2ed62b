#pragma once

struct lua_State;

namespace Zobrel {

// Pushes the registry table kept under the light userdata `key`, made on
// first use with weak keys: what it records about a script value (a thread,
// a userdata) goes with that value.
void PushWeakKeyedRegistryTable(lua_State* L, const void* key);

} // namespace Zobrel
