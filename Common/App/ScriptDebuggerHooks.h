#pragma once

struct lua_State;

namespace Zobrel {

// The remote script debugger client plugs in here; until it does, every
// entry is null and the script state runs without it: the libraries are
// opened directly, "Print" writes to the debug output only, protected calls
// are the ordinary ones and closing a state closes it here.
struct ScriptDebuggerHooks {
    // Opens the libraries itself (through OpenScriptLibraries), replaces the
    // functions it needs, connects and waits for the debugger's start.
    int (*attach)(lua_State* L) = nullptr;
    // True when the client owned the state and closed it.
    bool (*detach)(lua_State* L) = nullptr;
    // Sends one line of script output; -1 when no client is attached.
    int (*print)(lua_State* L, const char* text) = nullptr;
    // The client's protected call; the result is a Lua status code.
    int (*pcall)(lua_State* L, int argumentCount, int resultCount, int errorFunction) = nullptr;
    bool (*isConnected)(lua_State* L) = nullptr;
};

// Replaces the installed hooks; an empty set removes the client.
void InstallScriptDebuggerHooks(const ScriptDebuggerHooks& hooks);
const ScriptDebuggerHooks& GetScriptDebuggerHooks();

// The debugger client's protected call when one is installed, else lua_pcall.
int ScriptProtectedCall(lua_State* L, int argumentCount, int resultCount, int errorFunction);

} // namespace Zobrel
