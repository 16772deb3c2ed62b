#include "Common/App/ScriptThreads.h"

#include "Common/App/WeakRegistryTable.h"

#include <lua.hpp>

namespace Zobrel {

namespace {

    // Registry key of the weak-keyed table whose keys are the live threads.
    const char ThreadTableKey = 0;

    void PushThreadTable(lua_State* L) { PushWeakKeyedRegistryTable(L, &ThreadTableKey); }

    // Marks the thread that a resume runs for as long as the resume lasts;
    // an error of the resume itself unwinds through it too.
    class ResumedThreadScope {
    public:
        ResumedThreadScope(lua_State* thread, lua_State* main)
            : thread_(RunningScriptThread::running)
            , main_(RunningScriptThread::runningMain)
        {
            RunningScriptThread::running = thread ? thread : main;
            RunningScriptThread::runningMain = main;
        }
        ~ResumedThreadScope()
        {
            RunningScriptThread::running = thread_;
            RunningScriptThread::runningMain = main_;
        }
        ResumedThreadScope(const ResumedThreadScope&) = delete;
        ResumedThreadScope& operator=(const ResumedThreadScope&) = delete;

    private:
        lua_State* thread_;
        lua_State* main_;
    };

    // The resume function at `resume` (the one installed before: the
    // library's, or the debugger client's), run for the calling frame with
    // the thread at 1 and its values after it, the thread recorded as
    // running. A C function without upvalues runs in this frame itself, so a
    // backtrace across the resume shows one frame, as plain Lua's does.
    bool HasUpvalues(lua_State* L, int function)
    {
        if (!lua_getupvalue(L, function, 1))
            return false;
        lua_pop(L, 1);
        return true;
    }

    int ResumeInThisFrame(lua_State* L, int resume, lua_State* main)
    {
        const ResumedThreadScope resumed(lua_tothread(L, 1), main);
        if (lua_CFunction function = lua_tocfunction(L, resume); function && !HasUpvalues(L, resume))
            return function(L);
        lua_pushvalue(L, resume);
        lua_insert(L, 1);
        lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
        return lua_gettop(L);
    }

    lua_State* MainOf(lua_State* L, int upvalue)
    {
        return static_cast<lua_State*>(lua_touserdata(L, lua_upvalueindex(upvalue)));
    }

    // Upvalue 1: the resume function that was installed before; upvalue 2:
    // the main thread, as a light userdata.
    int TrackingResume(lua_State* L) { return ResumeInThisFrame(L, lua_upvalueindex(1), MainOf(L, 2)); }

    // Upvalue 1: the create function that was installed before.
    int CountingCreate(lua_State* L)
    {
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 1);
        lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
        if (lua_type(L, 1) == LUA_TTHREAD) {
            PushThreadTable(L);
            lua_pushvalue(L, 1);
            lua_pushboolean(L, 1);
            lua_rawset(L, -3);
            lua_pop(L, 1);
        }
        return lua_gettop(L);
    }

    // Upvalues 1 to 2 as TrackingResume's; upvalue 3: the thread. Errors of
    // the thread become errors of the caller, with the caller's position
    // added to a text message, as the standard library's wrap does.
    int ResumeWrapped(lua_State* L)
    {
        lua_pushvalue(L, lua_upvalueindex(3));
        lua_insert(L, 1);
        const int results = ResumeInThisFrame(L, lua_upvalueindex(1), MainOf(L, 2));
        const int first = lua_gettop(L) - results + 1;
        if (!lua_toboolean(L, first)) {
            if (lua_isstring(L, -1)) {
                luaL_where(L, 1);
                lua_insert(L, -2);
                lua_concat(L, 2);
            }
            lua_error(L);
        }
        return results - 1;
    }

    // Upvalue 1: the coroutine table; upvalues 2 to 3: TrackingResume's.
    int Wrap(lua_State* L)
    {
        lua_getfield(L, lua_upvalueindex(1), "create");
        lua_insert(L, 1);
        lua_call(L, lua_gettop(L) - 1, 1);
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_insert(L, -2);
        lua_pushvalue(L, lua_upvalueindex(3));
        lua_insert(L, -2);
        lua_pushcclosure(L, ResumeWrapped, 3);
        return 1;
    }

} // namespace

void InstallScriptThreadCounter(lua_State* main)
{
    PushThreadTable(main);
    lua_pop(main, 1);

    lua_getglobal(main, "coroutine");
    if (!lua_istable(main, -1)) {
        lua_pop(main, 1);
        return;
    }
    lua_getfield(main, -1, "create");
    lua_pushcclosure(main, CountingCreate, 1);
    lua_setfield(main, -2, "create");
    lua_pushvalue(main, -1);
    lua_getfield(main, -2, "resume");
    lua_pushlightuserdata(main, main);
    lua_pushvalue(main, -2);
    lua_pushvalue(main, -2);
    lua_pushcclosure(main, TrackingResume, 2);
    lua_setfield(main, -5, "resume");
    lua_pushcclosure(main, Wrap, 3);
    lua_setfield(main, -2, "wrap");
    lua_pop(main, 1);
}

int CountScriptThreads(lua_State* L)
{
    // Counted where asked rather than kept by finalizers: Lua 5.1 marks the
    // values of a weak-keyed table strongly, so a finalizer stored there would
    // only run one collection after its thread died.
    int count = 0;
    PushThreadTable(L);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return 0;
    }
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        ++count;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return count;
}

} // namespace Zobrel
