// Runs arbitrary debugger code at arbitrary stack levels of a paused script
// whose stack holds a C function, Lua functions, a level that a tail call
// replaced and a suspended coroutine. The input's first bytes choose the
// level, the thread and the query; the rest is the code.
#include "ScriptDebugger/Common/Detail/Client/Context.h"
#include "ScriptDebugger/Common/Kelvash.h"
#include "tests/fuzz/ScriptDebugger/FuzzedState.h"

#include <lua.hpp>

#include <cstdint>
#include <string>

namespace {

using namespace Kelvash;

struct Query {
    std::int32_t level = 0;
    std::int32_t thread = 0;
    std::uint8_t kind = 0;
    std::string code;
} query;

// Called from inside the paused function: asks the query there.
int AskHere(lua_State*)
{
    Detail::Context& context = *GetContext();
    Fuzzing::instructionsLeft = Fuzzing::InstructionLimit;
    const StackLevel level { query.thread, query.level };
    switch (query.kind % 4) {
    case 0:
        context.EvaluateOne(query.code, level, true);
        break;
    case 1:
        context.EvaluateAll(query.code, level, true);
        break;
    case 2:
        context.EvaluateList({ query.code, query.code }, level, true);
        break;
    default:
        context.GetLocals(level, query.kind & 4, query.kind & 8, query.kind & 16);
        break;
    }
    return 0;
}

const char* const script = R"(
local up = 5
local shared = setmetatable({ a = 1 }, { __tostring = function() error("no text") end })
Global = { nested = { deep = true } }
local function inner(a)
  local b = a + up
  local t = shared
  probe()
  return b, t
end
local function middle(a)
  return inner(a + 1)
end
local co = coroutine.create(function(v)
  local waiting = v
  coroutine.yield(waiting)
end)
coroutine.resume(co, 3)
local r = middle(1)
)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    // Levels from -2 to 9 reach past both ends of the stack; threads 0 to 3
    // name the current one, the main state, the coroutine and none.
    query.level = static_cast<std::int32_t>(data[0] % 12) - 2;
    query.thread = data[1] % 4;
    query.kind = data[2];
    query.code.assign(reinterpret_cast<const char*>(data) + 3, size - 3);
    Fuzzing::RunAndDetach(Fuzzing::NewFuzzedState(AskHere), script);
    return 0;
}
