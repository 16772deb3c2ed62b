#pragma once

#include <lua.hpp>

#include <cstdint>

namespace Kelvash::Detail {

// The replaced global assert and coroutine.create / coroutine.resume, which
// keep the context's thread records in step with the running coroutines.
int Assert(lua_State* L);
int CoroutineCreate(lua_State* L);
int CoroutineResume(lua_State* L);
std::int32_t ResumeThread(lua_State* L, lua_State* co, std::int32_t nargs);

void RegisterThreadLibs(lua_State* L);

} // namespace Kelvash::Detail
