/*
 * Replacements for assert, coroutine.create and coroutine.resume that let the debugger context
 * follow coroutines. A new coroutine is registered with the context and gets the debug hook when
 * hooks are enabled at creation; each resume is bracketed by the context's BeginThread and
 * EndThread. A failed resume is raised as an error in the resuming thread, so coroutine.resume
 * only ever returns true with the results.
 */
#include "ScriptDebugger/Common/Detail/Client/ThreadLibs.h"

#include "ScriptDebugger/Common/Detail/Client/Context.h"
#include "ScriptDebugger/Common/Detail/Client/LuaUtils.h"
#include "ScriptDebugger/Common/Kelvash.h"

#include <cstdlib>
#include <string>

namespace Kelvash::Detail {

int Assert(lua_State* L)
{
    // A true first argument, or none at all, passes and returns no values.
    if (lua_toboolean(L, 1) || lua_isnone(L, 1))
        return 0;
    const char* text = lua_isstring(L, 2) ? lua_tostring(L, 2) : "assertion failed!";
    // The text goes through "%s" so a percent sign in it is not read as a format; luaL_error
    // prepends the location.
    return luaL_error(L, "%s", text);
}

int CoroutineCreate(lua_State* L)
{
    // The new thread is pushed before the argument check; on success it is the top value returned.
    lua_State* co = lua_newthread(L);
    if (!lua_isfunction(L, 1) || lua_iscfunction(L, 1))
        return luaL_argerror(L, 1, "Lua function expected");
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_atpanic(L, Context::OnPanic);
    if (Context* context = GetContext()) {
        // Hooks are per thread, so a new coroutine gets one only when the context's hook is
        // enabled at this moment.
        if (context->IsHookEnabled())
            InstallHook(co);
        context->RegisterCoroutine(L, co);
    }
    return 1;
}

int CoroutineResume(lua_State* L)
{
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co, 1, "coroutine expected");
    const std::int32_t results = ResumeThread(L, co, lua_gettop(L) - 1);
    lua_pushboolean(L, 1);
    // With results r1 r2 on top, true goes below them: true r1 r2, and 3 is returned.
    lua_insert(L, -(results + 1));
    return results + 1;
}

namespace {

// lua_resume of Lua 5.1 does not refuse a coroutine that has already
// finished: it would start whatever lies below its empty stack.
bool IsResumable(lua_State* co)
{
    if (lua_status(co) == LUA_YIELD)
        return true;
    lua_Debug ar;
    // A coroutine not yet started has its function on the stack and no active frame; a running one
    // has a frame at level 0 and is refused.
    return lua_status(co) == 0 && lua_gettop(co) > 0 && !lua_getstack(co, 0, &ar);
}

void BeginThread(lua_State* co)
{
    if (Context* context = GetContext())
        context->BeginThread(co);
}

void EndThread(lua_State* co)
{
    if (Context* context = GetContext())
        context->EndThread(co);
}

// Raises the failed coroutine's error in L with L's location prefix.
[[noreturn]] void RaiseResumeError(lua_State* L)
{
    const std::string text = ValueToText(L, -1);
    lua_pop(L, 1);
    // Level 1 is the function that called resume, so the message points at that call.
    luaL_where(L, 1);
    lua_pushlstring(L, text.data(), text.size());
    lua_concat(L, 2);
    lua_error(L);
    std::abort(); // not reached: lua_error does not return
}

} // namespace

std::int32_t ResumeThread(lua_State* L, lua_State* co, std::int32_t nargs)
{
    if (!lua_checkstack(co, nargs))
        luaL_error(L, "too many arguments to resume");
    if (!IsResumable(co)) {
        lua_pushstring(L, "cannot resume non-suspended coroutine");
        RaiseResumeError(L);
    }
    lua_xmove(L, co, nargs);
    BeginThread(co);
    // BeginThread and EndThread bracket the resume so the context knows which thread runs.
    const int status = lua_resume(co, nargs);
    if (status != 0 && status != LUA_YIELD) {
        // The error value is moved to L and the thread record closed before raising, since
        // lua_error does not return.
        lua_xmove(co, L, 1);
        EndThread(co);
        RaiseResumeError(L);
    }
    EndThread(co);
    // Whatever the coroutine yielded or returned is all that is left on its stack.
    const int results = lua_gettop(co);
    if (!lua_checkstack(L, results))
        luaL_error(L, "too many results to resume");
    lua_xmove(co, L, results);
    return results;
}

void RegisterThreadLibs(lua_State* L)
{
    lua_pushcfunction(L, Assert);
    lua_setglobal(L, "assert");
    const luaL_Reg coroutineFunctions[] = {
        { "create", CoroutineCreate },
        { "resume", CoroutineResume },
        { nullptr, nullptr },
    };
    // Puts create and resume into the coroutine table, keeping its other entries.
    luaL_register(L, "coroutine", coroutineFunctions);
    lua_pop(L, 1);
}

} // namespace Kelvash::Detail
