#include "Bindings/ToluaBase.h"

#include <lua.hpp>

namespace Zobrel {

namespace {

    constexpr const char* InstanceTable = "toluabase";

    // The registry's instance table, created empty on first use.
    void PushInstanceTable(lua_State* L)
    {
        lua_getfield(L, LUA_REGISTRYINDEX, InstanceTable);
        if (lua_istable(L, -1))
            return;
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, InstanceTable);
    }

    // Lua 5.1 has no way back from a coroutine to its main state, so the
    // package remembers the state it was opened on.
    lua_State* MainScriptState = nullptr;

} // namespace

void ToluaBase::SetMainState(lua_State* L)
{
    MainScriptState = L;
}

lua_State* ToluaBase::GetMainState()
{
    return MainScriptState;
}

ToluaBase::~ToluaBase()
{
    if (!state_ || reference_ == NoReference)
        return;
    PushInstanceTable(state_);
    luaL_unref(state_, -1, reference_);
    lua_pop(state_, 1);
}

void ToluaBase::SetInstance(lua_State* L, int index)
{
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    lua_State* main = MainScriptState ? MainScriptState : L;
    PushInstanceTable(L);
    if (state_ && reference_ != NoReference)
        luaL_unref(L, -1, reference_);
    lua_pushvalue(L, index);
    reference_ = luaL_ref(L, -2);
    lua_pop(L, 1);
    state_ = main;
}

bool ToluaBase::PushMethod(const char* name) const
{
    if (!state_ || reference_ == NoReference)
        return false;
    PushInstanceTable(state_);
    lua_rawgeti(state_, -1, reference_);
    lua_remove(state_, -2);
    lua_getfield(state_, -1, name);
    if (!lua_isfunction(state_, -1)) {
        lua_pop(state_, 2);
        return false;
    }
    lua_insert(state_, -2);
    return true;
}

void ToluaBase::PushInteger(int value) const
{
    lua_pushinteger(state_, value);
}

void ToluaBase::Call(int argumentCount) const
{
    lua_call(state_, argumentCount + 1, 0);
}

bool ToluaBase::ProtectedCall(int argumentCount, int resultCount) const
{
    return lua_pcall(state_, argumentCount + 1, resultCount, 0) == 0;
}

} // namespace Zobrel
