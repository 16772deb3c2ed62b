#pragma once

#include "ScriptDebugger/Common/LuaVar.h"

#include <lua.hpp>

#include <cstdint>
#include <vector>

// Collect the variables that queries answer with. Each leaves the Lua stacks
// as it found them and returns 0, or -1 when there is nothing to collect.
// Values are described on the working thread W; a source thread S that is not
// running (a suspended coroutine) is only read, never called into.
namespace Kelvash::Detail {

std::int32_t CollectTableFields(std::vector<LuaVar>& out, lua_State* L, std::int32_t handle, int index);
std::int32_t CollectVarFields(std::vector<LuaVar>& out, lua_State* W, const LuaVar& value);
std::int32_t CollectLevelVariables(std::vector<LuaVar>& out, lua_State* W, lua_State* S, std::int32_t handle,
    int level, bool locals, bool upvalues, bool environment);
std::int32_t CollectStackSlots(std::vector<LuaVar>& out, lua_State* L, std::int32_t handle);

} // namespace Kelvash::Detail
