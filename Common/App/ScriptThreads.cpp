#include "Common/App/ScriptThreads.h"

#include <lua.hpp>

namespace Zobrel {

namespace {

    // Registry key of the weak-keyed table whose keys are the live threads.
    const char ThreadTableKey = 0;

    void PushThreadTable(lua_State* L)
    {
        lua_pushlightuserdata(L, const_cast<char*>(&ThreadTableKey));
        lua_rawget(L, LUA_REGISTRYINDEX);
    }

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

    // Upvalue 1: the thread; upvalue 2: the resume function. Errors of the
    // thread become errors of the caller, with the caller's position added to
    // a text message, as the standard library's wrap does.
    int ResumeWrapped(lua_State* L)
    {
        const int arguments = lua_gettop(L);
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_pushvalue(L, lua_upvalueindex(1));
        for (int i = 1; i <= arguments; ++i)
            lua_pushvalue(L, i);
        lua_call(L, arguments + 1, LUA_MULTRET);
        const int first = arguments + 1;
        if (!lua_toboolean(L, first)) {
            if (lua_isstring(L, -1)) {
                luaL_where(L, 1);
                lua_insert(L, -2);
                lua_concat(L, 2);
            }
            lua_error(L);
        }
        return lua_gettop(L) - first;
    }

    // Upvalue 1: the coroutine table.
    int Wrap(lua_State* L)
    {
        lua_getfield(L, lua_upvalueindex(1), "create");
        lua_insert(L, 1);
        lua_call(L, lua_gettop(L) - 1, 1);
        lua_getfield(L, lua_upvalueindex(1), "resume");
        lua_pushcclosure(L, ResumeWrapped, 2);
        return 1;
    }

} // namespace

void InstallScriptThreadCounter(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&ThreadTableKey));
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_getglobal(L, "coroutine");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "create");
    lua_pushcclosure(L, CountingCreate, 1);
    lua_setfield(L, -2, "create");
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, Wrap, 1);
    lua_setfield(L, -2, "wrap");
    lua_pop(L, 1);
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
