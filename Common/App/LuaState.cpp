/*
 * Builds and tears down the game's script state. CreateLuaState sets a realloc-based allocator and
 * the panic handler. It then lets an installed debugger client open the libraries, or opens them
 * itself, and installs the thread counter. Last, it runs SetUpState through lua_call, so that the
 * package table becomes that C function's environment and the engine globals are registered.
 * Script text goes to the debugger client through the installed hooks. CloseLuaState runs the
 * script's Cleanup before the state is closed here or by the client.
 */
#include "Common/App/LuaState.h"

#include "Common/App/ScriptDebuggerHooks.h"
#include "Common/App/ScriptModules.h"
#include "Common/App/ScriptThreads.h"
#include "Common/Core/DebugOutput.h"
#include "Common/Core/Fatal.h"
#include "Common/Core/PanicRecovery.h"
#include "Common/Core/Paths.h"
#include "Common/Core/Strings.h"

#include <lua.hpp>

#include <cstdlib>
#include <string>

namespace Zobrel {

namespace {

    void* Allocate(void*, void* block, size_t, size_t size)
    {
        // Lua frees a block by asking for size 0 and expects null back. Every other size goes to
        // realloc, which also allocates from a null block and returns null on failure, as Lua
        // expects.
        if (size == 0) {
            std::free(block);
            return nullptr;
        }
        return std::realloc(block, size);
    }

    int Panic(lua_State* L)
    {
        // A script's error: never for a reader's recovery to unwind.
        const PanicRecovery::Suspension scriptError;
        // The error object may be a table or another non-string, for which lua_tostring gives
        // null.
        const char* message = lua_tostring(L, -1);
        PanicErrorString(__FILE__, __LINE__,
            Sprintf("unprotected error in call to Lua API (%s)\n", message ? message : "(error object is not a string)"));
    }

    void OpenLibrary(lua_State* L, const char* name, lua_CFunction open)
    {
        // Each opener is run as a Lua call with its name as the one argument, instead of being
        // called directly as a C function.
        lua_pushcfunction(L, open);
        lua_pushstring(L, name);
        lua_call(L, 1, 0);
    }

    void RemoveGlobal(lua_State* L, const char* name)
    {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }

    // What the standard print shows for a value, without asking metamethods.
    std::string RawText(lua_State* L, int index)
    {
        // Strings and numbers come back as text; tables, functions and userdata appear as "table:
        // 0x…"-style type name and address.
        switch (lua_type(L, index)) {
        case LUA_TSTRING:
        case LUA_TNUMBER:
            return lua_tostring(L, index);
        case LUA_TBOOLEAN:
            return lua_toboolean(L, index) ? "true" : "false";
        case LUA_TNIL:
            return "nil";
        default:
            return Sprintf("%s: %p", luaL_typename(L, index), lua_topointer(L, index));
        }
    }

    // To the debugger client as script output when one is attached, and
    // with a line end to the debug output.
    void PrintScriptText(lua_State* L, const char* text)
    {
        const ScriptDebuggerHooks& debugger = GetScriptDebuggerHooks();
        if (debugger.print)
            debugger.print(L, text);
        // The debug output gets the text in every case, even when the client has also received it.
        DebugPrintString(std::string(text) + "\n");
    }

    // Prints its last argument only (the engine's scripts rely on that);
    // nothing for no argument.
    int Print(lua_State* L)
    {
        // Print("a", 2) shows only "2", because the value at index -1 is taken.
        if (lua_gettop(L) == 0)
            return 0;
        const std::string text = RawText(L, -1);
        PrintScriptText(L, text.c_str());
        return 0;
    }

    // The normalised path of the calling script, "" when the caller is no
    // script file (or there is no caller).
    std::string CallerScriptPath(lua_State* L)
    {
        lua_Debug info;
        // Level 1 is the Lua function that called this C function. A source that starts with '@'
        // names a file, while a chunk loaded from a string carries other text, so it yields "".
        if (!lua_getstack(L, 1, &info) || !lua_getinfo(L, "S", &info) || info.source[0] != '@')
            return std::string();
        return GetNormalizedPath(info.source + 1);
    }

    int GetScriptPath(lua_State* L)
    {
        lua_pushstring(L, CallerScriptPath(L).c_str());
        return 1;
    }

    int GetScriptDirectory(lua_State* L)
    {
        // The directory part comes from ExtractBranch, applied to the same caller path that
        // GetScriptPath returns.
        lua_pushstring(L, ExtractBranch(CallerScriptPath(L)).c_str());
        return 1;
    }

    const luaL_Reg EngineGlobals[] = {
        { "GetScriptPath", GetScriptPath },
        { "GetScriptDirectory", GetScriptDirectory },
        { "Print", Print },
        { nullptr, nullptr },
    };

    int SetUpState(lua_State* L)
    {
        // Runs inside a C function, so OpenScriptPackage can replace this function's environment
        // through LUA_ENVIRONINDEX. The C functions it pushes, require and module, inherit that
        // environment.
        OpenScriptPackage(L);
        for (const luaL_Reg* global = EngineGlobals; global->name; ++global) {
            lua_pushcfunction(L, global->func);
            lua_setglobal(L, global->name);
        }
        return 0;
    }

} // namespace

void OpenScriptLibraries(lua_State* L)
{
    OpenLibrary(L, "", luaopen_base);
    OpenLibrary(L, LUA_TABLIBNAME, luaopen_table);
    OpenLibrary(L, LUA_STRLIBNAME, luaopen_string);
    OpenLibrary(L, LUA_MATHLIBNAME, luaopen_math);
    OpenLibrary(L, LUA_DBLIBNAME, luaopen_debug);
    // Scripts reach files only through the bundle system.
    RemoveGlobal(L, "print");
    RemoveGlobal(L, "dofile");
    RemoveGlobal(L, "loadfile");
}

lua_State* CreateLuaState(bool debuggerEnabled)
{
    lua_State* L = lua_newstate(Allocate, nullptr);
    if (!L)
        PanicError(__FILE__, __LINE__, "Failed to create Lua state");
    // Errors raised outside any protected call end here, with the error text made fatal.
    lua_atpanic(L, Panic);
    const ScriptDebuggerHooks& debugger = GetScriptDebuggerHooks();
    // When the debugger is enabled and a client has installed attach, the client opens the
    // libraries itself. Otherwise they are opened here.
    if (debuggerEnabled && debugger.attach)
        debugger.attach(L);
    else
        OpenScriptLibraries(L);
    // Installed after the libraries in both branches, and before the engine globals.
    InstallScriptThreadCounter(L);
    lua_pushcfunction(L, SetUpState);
    lua_call(L, 0, 0);
    return L;
}

void CloseLuaState(lua_State* L)
{
    // Cleanup is optional. When present it is called without protection, so an error in it reaches
    // Panic.
    lua_getglobal(L, "Cleanup");
    if (lua_isnil(L, -1))
        lua_pop(L, 1);
    else
        lua_call(L, 0, 0);
    const ScriptDebuggerHooks& debugger = GetScriptDebuggerHooks();
    // detach is asked only when it is installed. When it returns false, meaning the client did not
    // close the state, the state is closed here.
    if (!debugger.detach || !debugger.detach(L))
        lua_close(L);
}

std::string ScriptErrorText(lua_State* L, int index)
{
    // lua_tostring also turns a number at index into a string in place on the stack.
    if (const char* text = lua_tostring(L, index))
        return text;
    return std::string("a ") + luaL_typename(L, index) + " value";
}

void LuaPrintHandler(lua_State* L, const char* text)
{
    const ScriptDebuggerHooks& debugger = GetScriptDebuggerHooks();
    // The text goes to the client only when isConnected and print are both installed and the
    // client reports a connection. Unlike PrintScriptText, the text reaches a single destination
    // and gets no added line end.
    if (debugger.isConnected && debugger.print && debugger.isConnected(L))
        debugger.print(L, text);
    else
        DebugPrint(text);
}

int GetLiveScriptThreadCount(lua_State* L) { return CountScriptThreads(L); }

} // namespace Zobrel
