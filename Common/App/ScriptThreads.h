#pragma once

struct lua_State;

namespace Zobrel {

// Wraps coroutine.create (whatever function it is now, so install this after
// the debugger client replaced it) so that each new thread is remembered in
// a weak-keyed table, and rebuilds coroutine.wrap on the wrapped create.
void InstallScriptThreadCounter(lua_State* L);
int CountScriptThreads(lua_State* L);

} // namespace Zobrel
