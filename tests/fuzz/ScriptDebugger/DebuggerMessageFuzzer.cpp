// Feeds arbitrary bytes to the client as if a debugger had sent them: the
// bytes are split into frames, each runs through header conversion, the size
// bound and every body reader, and is then dispatched by the debug context
// while a script is paused inside a function of a coroutine.
#include "ScriptDebugger/Common/CommandBody.h"
#include "ScriptDebugger/Common/Detail/Client/Context.h"
#include "ScriptDebugger/Common/Kelvash.h"

#include <lua.hpp>

#include "tests/ScriptDebugger/LoopbackPort.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace Kelvash;

constexpr std::size_t MemoryLimit = 64 << 20;
constexpr int InstructionLimit = 200000;

std::size_t memoryInUse = 0;
int instructionsLeft = 0;
std::string frames;

// The state's allocator refuses to grow past the limit, so evaluated code
// that builds huge strings fails with a memory error instead of exhausting
// the fuzzer.
void* LimitedAlloc(void*, void* block, std::size_t oldSize, std::size_t newSize)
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
void CountHook(lua_State* L, lua_Debug*)
{
    instructionsLeft -= 1000;
    if (instructionsLeft < 0)
        luaL_error(L, "instruction limit");
}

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
    instructionsLeft = InstructionLimit;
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
  dispatch()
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

std::uint16_t RefusingPort()
{
    static const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    static const std::uint16_t port = Kelvash::Testing::BindLoopback(socket);
    return port;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetServerAddress("127.0.0.1", RefusingPort());
    frames.assign(reinterpret_cast<const char*>(data), size);
    memoryInUse = 0;
    lua_State* L = lua_newstate(LimitedAlloc, nullptr);
    Attach(L);
    lua_sethook(L, CountHook, LUA_MASKCOUNT, 1000);
    lua_register(L, "dispatch", DispatchHere);
    instructionsLeft = InstructionLimit;
    if (luaL_loadstring(L, script) == 0 && lua_pcall(L, 0, 0, 0) != 0)
        lua_pop(L, 1);
    Detach(L);
    return 0;
}
