/*
 * Fills LuaVar lists for debugger queries: the fields of a table or stored value, the locals,
 * upvalues and environment of a stack level, and the raw stack slots. Each value is brought to the
 * top of the working thread W so a LuaVar can be built from it there, and is then popped.
 * StackGuard::Check(0) confirms that W is back at its starting height. Lua's "(*temporary)" locals
 * are skipped, and when the registry is listed the reference table's own key is hidden.
 */
#include "ScriptDebugger/Common/Detail/Client/Collectors.h"

#include "ScriptDebugger/Common/Detail/Client/LuaUtils.h"

#include <cstring>

namespace Kelvash::Detail {

namespace {

// This is the name lua_getlocal gives to internal stack slots, which are not real variables, so
// they are left out of the list.
constexpr const char* temporaryName = "(*temporary)";

bool IsReferenceTableKey(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TLIGHTUSERDATA && lua_touserdata(L, index) == ReferenceTableKey();
}

// Describes the value on top of S on W and pops it.
void AddTopValue(std::vector<LuaVar>& out, lua_State* W, lua_State* S, std::int32_t handle, const char* name)
{
    // When S and W are the same thread, as in the upvalue loop, lua_xmove does nothing and the
    // value simply stays on top of W.
    lua_xmove(S, W, 1);
    if (std::strcmp(name, temporaryName) != 0)
        out.emplace_back(handle, W, name, -1);
    lua_pop(W, 1);
}

} // namespace

std::int32_t CollectTableFields(std::vector<LuaVar>& out, lua_State* L, std::int32_t handle, int index)
{
    StackGuard guard(L);
    // Pushing the metatable or nil shifts relative indexes; without this, an index of -1 would
    // point at the pushed nil once iteration starts.
    index = AbsoluteIndex(L, index);
    // The metatable is listed first as a "(*metatable)" entry for any value that has one, such as
    // userdata, while only tables get their fields listed.
    if (lua_getmetatable(L, index)) {
        out.emplace_back(handle, L, "(*metatable)", -1);
        lua_pop(L, 1);
    }
    if (lua_type(L, index) == LUA_TTABLE) {
        const bool registry = index == LUA_REGISTRYINDEX;
        lua_pushnil(L);
        // lua_next pops the previous key and pushes the next key and its value, so only the value
        // is popped below and the key is left for the next call.
        while (lua_next(L, index)) {
            if (!(registry && IsReferenceTableKey(L, -2)))
                out.emplace_back(handle, L, ValueToText(L, -2), -1);
            lua_pop(L, 1);
        }
    }
    guard.Check(0);
    return 0;
}

std::int32_t CollectVarFields(std::vector<LuaVar>& out, lua_State* W, const LuaVar& value)
{
    // A type or ref of -1 means there is no stored value to push, so the query returns -1.
    if (value.type == -1 || value.ref == -1)
        return -1;
    StackGuard guard(W);
    value.PushValue(W);
    // value.thread is passed as the handle, so each field entry is tagged with the thread the
    // parent value came from.
    CollectTableFields(out, W, value.thread, -1);
    lua_pop(W, 1);
    guard.Check(0);
    return 0;
}

// A level that a tail call replaced has no function: no locals and no
// upvalues, and the thread's globals stand for its environment.
std::int32_t CollectLevelVariables(std::vector<LuaVar>& out, lua_State* W, lua_State* S, std::int32_t handle,
    int level, bool locals, bool upvalues, bool environment)
{
    lua_Debug ar;
    // Lua takes a negative level for a lost tail call; no such level exists.
    if (level < 0 || !lua_getstack(S, level, &ar))
        return -1;
    StackGuard guard(W);
    // "f" pushes the level's function, or nil for a level replaced by a tail call, onto S. It is
    // moved to W so its upvalues and environment are read there.
    lua_getinfo(S, "f", &ar);
    lua_xmove(S, W, 1);
    const int function = lua_gettop(W);
    const bool hasFunction = lua_isfunction(W, function);
    if (locals && hasFunction) {
        // lua_getlocal pushes each local onto S and returns null after the last one, which ends
        // the loop; AddTopValue moves the value to W and pops it.
        for (int n = 1; const char* name = lua_getlocal(S, &ar, n); ++n)
            AddTopValue(out, W, S, handle, name);
    }
    if (upvalues && hasFunction) {
        for (int n = 1; const char* name = lua_getupvalue(W, function, n); ++n)
            AddTopValue(out, W, W, handle, name);
    }
    if (environment) {
        if (hasFunction)
            lua_getfenv(W, function);
        else
            lua_pushvalue(W, LUA_GLOBALSINDEX);
        CollectTableFields(out, W, handle, -1);
        lua_pop(W, 1);
    }
    // Pops the function moved over from S, leaving W at its starting height for the guard.
    lua_pop(W, 1);
    guard.Check(0);
    return 0;
}

std::int32_t CollectStackSlots(std::vector<LuaVar>& out, lua_State* L, std::int32_t handle)
{
    const int top = lua_gettop(L);
    // Slots are listed from 1 up to top, named "stack:1", "stack:2" and so on. Nothing is pushed,
    // so no guard is needed.
    for (int slot = 1; slot <= top; ++slot)
        out.emplace_back(handle, L, "stack:" + std::to_string(slot), slot);
    return 0;
}

} // namespace Kelvash::Detail
