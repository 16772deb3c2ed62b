#pragma once

#include <string>

struct lua_State;

namespace Zobrel {

// The game's one script state. Scripts get the base library (without print,
// dofile and loadfile) and the table, string, math and debug libraries, no
// package, io or os; modules load through the bundle system instead, so they
// may lie inside packed bundles.
//
// Globals added: "require", "module", "GetScriptPath", "GetScriptDirectory"
// and "Print". A state that cannot be allocated is fatal.
lua_State* CreateLuaState(bool debuggerEnabled);
// Calls the script's "Cleanup" when it has one, then closes the state (or
// lets the debugger client close it when the client owns it).
void CloseLuaState(lua_State* L);

// The libraries listed above, opened one by one. The debugger client calls
// this when it attaches and then replaces what it needs.
void OpenScriptLibraries(lua_State* L);

// 0 with the compiled chunk on the stack, or a Lua status code with its
// message: 6 for a file that cannot be named, opened or read, 4 for memory.
// The chunk is named "@" + the normalised path.
int LoadScriptFile(lua_State* L, const char* path);

// The text of the error value at `index` for a message: a string or number
// as it is, anything else named by its type ("a table value"), as scripts
// may raise any value.
std::string ScriptErrorText(lua_State* L, int index);

// The destination of the profiler's reports, whose texts end their own
// lines: unchanged, to the debugger when one is connected, otherwise to the
// debug output.
void LuaPrintHandler(lua_State* L, const char* text);

// Script threads (coroutines) alive in the state; the main thread does not
// count. Exact after a full garbage collection.
int GetLiveScriptThreadCount(lua_State* L);

} // namespace Zobrel
