/*
 * Keeps one copy of the installed debugger hooks in a file-level variable. The state code reads
 * it, and ScriptProtectedCall prefers the client's pcall from it.
 */
#include "Common/App/ScriptDebuggerHooks.h"

#include <lua.hpp>

namespace Zobrel {

namespace {

    ScriptDebuggerHooks InstalledHooks;

} // namespace

void InstallScriptDebuggerHooks(const ScriptDebuggerHooks& hooks) { InstalledHooks = hooks; }

const ScriptDebuggerHooks& GetScriptDebuggerHooks() { return InstalledHooks; }

int ScriptProtectedCall(lua_State* L, int argumentCount, int resultCount, int errorFunction)
{
    if (InstalledHooks.pcall)
        return InstalledHooks.pcall(L, argumentCount, resultCount, errorFunction);
    return lua_pcall(L, argumentCount, resultCount, errorFunction);
}

} // namespace Zobrel
