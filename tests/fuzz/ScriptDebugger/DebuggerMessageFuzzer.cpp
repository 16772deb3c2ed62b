// Feeds arbitrary bytes to the client as if a debugger had sent them: the
// bytes are split into frames, each runs through header conversion, the size
// bound and every body reader, and is then dispatched by the debug context
// while a script is paused inside a function of a coroutine.
#include "ScriptDebugger/Common/CommandBody.h"
#include "ScriptDebugger/Common/Detail/Client/Context.h"
#include "ScriptDebugger/Common/Kelvash.h"
#include "tests/fuzz/ScriptDebugger/FuzzedState.h"

#include <lua.hpp>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using namespace Kelvash;

std::string frames;

void ReadEveryBody(const std::string& body)
{
    bool flag = false;
    std::int32_t number = 0;
    std::string text;
    Breakpoint breakpoint;
    StopNotice notice;
    EvalListRequest evalList;
    EvalRequest eval;
    LuaVar var;
    LocalsRequest locals;
    LogRecord record;
    std::vector<LuaVar> vars;
    std::vector<BacktraceEntry> backtrace;
    DecodeBool(body, flag);
    DecodeInt(body, number);
    DecodeString(body, text);
    DecodeBreakpoint(body, breakpoint);
    DecodeStopNotice(body, notice);
    DecodeEvalList(body, evalList);
    DecodeEval(body, eval);
    DecodeLuaVar(body, var);
    DecodeLocals(body, locals);
    DecodeLog(body, record);
    DecodeLuaVarList(body, vars);
    DecodeBacktrace(body, backtrace);
}

// Splits the input into frames and queues every frame whose header holds.
void QueueFrames(Detail::Context& context)
{
    std::size_t at = 0;
    while (frames.size() - at >= HeaderBytes) {
        CommandHeader header;
        std::memcpy(&header, frames.data() + at, HeaderBytes);
        at += HeaderBytes;
        HeaderToHost(header);
        if (!IsAcceptableBodySize(header.size) || static_cast<std::size_t>(header.size) > frames.size() - at)
            return;
        Command command(header, frames.substr(at, static_cast<std::size_t>(header.size)));
        at += static_cast<std::size_t>(header.size);
        ReadEveryBody(command.Body());
        context.OnCommand(command);
    }
}

// Called by the script from inside a paused function: dispatches everything.
int DispatchHere(lua_State*)
{
    Detail::Context& context = *GetContext();
    QueueFrames(context);
    Fuzzing::instructionsLeft = Fuzzing::InstructionLimit;
    for (int round = 0; round < 64 && context.DispatchCommands() != 0; ++round) {
    }
    return 0;
}

const char* const script = R"(
local shared = setmetatable({ a = 1, [2] = "two" }, { __tostring = function() error("no text") end })
Global = { nested = { deep = true }, list = { 1, 2, 3 } }
local function paused(p, q)
  local x = p + 1
  local t = shared
  local s = "with\0zero"
  probe()
  return x, t, s, q
end
local co = coroutine.create(function(v)
  local inside = v
  paused(inside, co)
  coroutine.yield(1)
end)
coroutine.resume(co, 5)
paused(1, 2)
)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    frames.assign(reinterpret_cast<const char*>(data), size);
    Fuzzing::RunAndDetach(Fuzzing::NewFuzzedState(DispatchHere), script);
    return 0;
}
