#pragma once

struct lua_State;

namespace Zobrel {

// The engine's package table and its "require" and "module" globals. Must
// run inside a native function called through Lua: the package table becomes
// that function's environment, so the functions it registers (and those it
// registers afterwards) find the package table as theirs. The table is also
// the global "package".
void OpenScriptPackage(lua_State* L);

} // namespace Zobrel
