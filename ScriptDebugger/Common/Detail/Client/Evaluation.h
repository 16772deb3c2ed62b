#pragma once

#include <lua.hpp>

#include <cstdint>
#include <string>

// Running the debugger's code inside a stack level of the paused script: a
// wrapper function whose environment resolves names against that level.
namespace Kelvash::Detail {

struct ChunkPieces {
    std::string expression;
    const char* prefix = nullptr;
    const char* suffix = nullptr;
    std::int32_t step = 0;
};

extern const char* const EvaluationChunkName;

const char* ReadChunkPieces(lua_State* L, void* data, size_t* size);
int EvalEnvIndex(lua_State* L);
int EvalEnvNewIndex(lua_State* L);
std::int32_t GetLevelVariable(lua_State* L, int level, const char* name, bool locals, bool upvalues,
    bool environment);
std::int32_t SetLevelVariable(lua_State* L, int level, const char* name, int valueIndex, bool locals, bool upvalues,
    bool environment, bool globals);
int GetLocalsTable(lua_State* L, int level, bool locals, bool upvalues, bool environment);
std::int32_t SetLevelEnvironment(lua_State* L, int level, int tableIndex);
// Sets or clears the two globals that the wrapper calls.
void SetEvalGlobals(lua_State* L, int level);
void ClearEvalGlobals(lua_State* L);

constexpr const char* EvaluationPrefix = "return (function()\n  local Kelvash = Kelvash\n"
                                         "  local getlocals = __Kelvash_getlocals__\n  __Kelvash_setmetatable__()\n";
constexpr const char* EvaluationSuffix = "\nend)()";

} // namespace Kelvash::Detail
