#pragma once

// A Lua state for the debugger client's fuzzers, attached undebugged (the
// client points at a loopback port where nothing listens), with bounds on
// memory and instructions so that fuzzed Lua code cannot exhaust the fuzzer.
#include "ScriptDebugger/Common/Kelvash.h"
#include "tests/ScriptDebugger/LoopbackPort.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdlib>

namespace Kelvash::Fuzzing {

constexpr std::size_t MemoryLimit = 64 << 20;
constexpr int InstructionLimit = 200000;

inline std::size_t memoryInUse = 0;
inline int instructionsLeft = 0;

// The state's allocator refuses to grow past the limit, so evaluated code
// that builds huge strings fails with a memory error instead of exhausting
// the fuzzer.
inline void* LimitedAlloc(void*, void* block, std::size_t oldSize, std::size_t newSize)
{
    if (newSize == 0) {
        memoryInUse -= oldSize;
        std::free(block);
        return nullptr;
    }
    if (newSize > oldSize && memoryInUse + (newSize - oldSize) > MemoryLimit)
        return nullptr;
    void* grown = std::realloc(block, newSize);
    if (grown)
        memoryInUse = memoryInUse - oldSize + newSize;
    return grown;
}

// Ends evaluated code that loops forever.
inline void CountHook(lua_State* L, lua_Debug*)
{
    instructionsLeft -= 1000;
    if (instructionsLeft < 0)
        luaL_error(L, "instruction limit");
}

inline std::uint16_t RefusingPort()
{
    static const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    static const std::uint16_t port = Kelvash::Testing::BindLoopback(socket);
    return port;
}

// A new attached state with the bounds in place and `probe` as the global
// function "probe".
inline lua_State* NewFuzzedState(lua_CFunction probe)
{
    SetServerAddress("127.0.0.1", RefusingPort());
    memoryInUse = 0;
    lua_State* L = lua_newstate(LimitedAlloc, nullptr);
    Attach(L);
    lua_sethook(L, CountHook, LUA_MASKCOUNT, 1000);
    lua_register(L, "probe", probe);
    instructionsLeft = InstructionLimit;
    return L;
}

// Runs `script` on the state and detaches it.
inline void RunAndDetach(lua_State* L, const char* script)
{
    if (luaL_loadstring(L, script) == 0 && lua_pcall(L, 0, 0, 0) != 0)
        lua_pop(L, 1);
    Detach(L);
}

} // namespace Kelvash::Fuzzing
