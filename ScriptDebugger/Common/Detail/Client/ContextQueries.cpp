/*
 * Drains the debugger's queued commands and answers the queries among them. DispatchCommands pops
 * commands under m_lock: a command that carries a response goes to its own handler, an abort ends
 * the drain with -1, and any other command goes to DispatchCommand. DispatchCommand updates the
 * start flag, the stop serial, the breakpoints or the debug state, and hands query types to
 * ServeQuery. ServeQuery decodes the request, builds the answer with the Get and Evaluate methods
 * from the thread stack and call frames that the hook keeps, and replies through the remote
 * engine.
 */
#include "ScriptDebugger/Common/Detail/Client/Context.h"

#include "ScriptDebugger/Common/CommandBody.h"
#include "ScriptDebugger/Common/Detail/Client/Collectors.h"
#include "ScriptDebugger/Common/Detail/Client/LuaUtils.h"
#include "ScriptDebugger/Common/Detail/RemoteEngine.h"
#include "ScriptDebugger/Common/KelvashAssert.h"

#include <algorithm>
#include <optional>

namespace Kelvash::Detail {

std::int32_t Context::DispatchCommands()
{
    std::lock_guard lock(m_lock);
    Command command;
    // Commands are taken in queue order. On an abort the commands still queued are left for a
    // later drain.
    while (m_commands.Pop(command)) {
        if (command.HasResponse()) {
            command.HandleResponse();
            continue;
        }
        // PauseLoop treats a nonzero result as a lost debugger and leaves the pause.
        if (command.Type() == CMD_ABORT)
            return -1;
        DispatchCommand(command);
    }
    return 0;
}

namespace {

// Decodes a body; an unreadable one is reported, after which a notice is
// dropped and a request answered empty.
template <typename T, typename Decode>
bool ReadBody(const Command& command, T& value, Decode decode)
{
    const bool readable = decode(command.Body(), value);
    KELVASH_ASSERT(readable && "Unreadable command body");
    return readable;
}

} // namespace

void Context::DispatchCommand(const Command& command)
{
    switch (command.Type()) {
    case CMD_NONE:
        return;
    case CMD_START:
        m_started = true;
        return;
    case CMD_RESEND_STOP:
        m_resendStop = true;
        return;
    case CMD_SET_STOP_SERIAL: {
        std::int32_t serial = 0;
        if (ReadBody(command, serial, DecodeInt))
            m_stopSerial = std::max(m_stopSerial, serial);
        return;
    }
    case CMD_ADD_BREAKPOINT:
    case CMD_REMOVE_BREAKPOINT: {
        Breakpoint breakpoint;
        if (!ReadBody(command, breakpoint, DecodeBreakpoint))
            return;
        // Breakpoint adds and removes share one decoder; a duplicate insert or an erase of an
        // absent breakpoint changes nothing.
        if (command.Type() == CMD_ADD_BREAKPOINT)
            m_breakpoints.insert(breakpoint);
        else
            m_breakpoints.erase(breakpoint);
        return;
    }
    case 10:
    case 11:
        KELVASH_ASSERT(false);
        return;
    // Step, break and continue requests go through SetState, which leaves a break only once no
    // stop acknowledgement is pending.
    case CMD_STEP_INTO:
        SetState(DEBUGSTATE_STEP_INTO);
        return;
    case CMD_STEP_OVER:
        SetState(DEBUGSTATE_STEP_OVER);
        return;
    case CMD_STEP_OUT:
        SetState(DEBUGSTATE_STEP_OUT);
        return;
    case CMD_BREAK:
        SetState(DEBUGSTATE_BREAK);
        return;
    case CMD_CONTINUE:
        SetState(DEBUGSTATE_RUN);
        return;
    case CMD_LOG: {
        LogRecord record;
        if (ReadBody(command, record, DecodeLog))
            Log(record, false);
        return;
    }
    default:
        // Query types form one contiguous range in the enum, from CMD_EVAL_LIST to
        // CMD_GET_BACKTRACE; any other value asserts.
        if (command.Type() >= CMD_EVAL_LIST && command.Type() <= CMD_GET_BACKTRACE) {
            ServeQuery(command);
            return;
        }
        KELVASH_ASSERT(false && "Invalid command type");
        return;
    }
}


namespace {

// The answer that `serve` gives for the decoded request, or the empty answer
// when the body cannot be read.
template <typename Request, typename Decode, typename Serve>
auto Answer(const Command& command, Decode decode, Serve serve)
{
    // Both values are value-initialised, so an unreadable body answers with the default answer,
    // such as an empty list or an empty LuaVar.
    Request request {};
    decltype(serve(request)) answer {};
    if (ReadBody(command, request, decode))
        answer = serve(request);
    return answer;
}

} // namespace

void Context::ServeQuery(const Command& command)
{
    // This relies on the enum order: the types from CMD_EVAL_LIST through CMD_GET_LOCALS are
    // flagged. The scope lives until ServeQuery returns, so it covers both building the answer and
    // sending the reply.
    const bool flagged = command.Type() <= CMD_GET_LOCALS;
    std::optional<QueryScope> scope;
    if (flagged)
        scope.emplace(*this);
    switch (command.Type()) {
    case CMD_EVAL_LIST:
        m_engine->ReplyVarList(command, Answer<EvalListRequest>(command, DecodeEvalList, [&](const auto& request) {
            return EvaluateList(request.expressions, request.level, true);
        }));
        return;
    case CMD_EVAL_ALL:
        m_engine->ReplyVarList(command, Answer<EvalRequest>(command, DecodeEval, [&](const auto& request) {
            return EvaluateAll(request.expression, request.level, true);
        }));
        return;
    case CMD_EVAL:
        m_engine->ReplyVar(command, Answer<EvalRequest>(command, DecodeEval, [&](const auto& request) {
            return EvaluateOne(request.expression, request.level, true);
        }));
        return;
    case CMD_GET_FIELDS:
        m_engine->ReplyVarList(command,
            Answer<LuaVar>(command, DecodeLuaVar, [&](const LuaVar& value) { return GetFields(value); }));
        return;
    case CMD_GET_LOCALS:
        m_engine->ReplyVarList(command, Answer<LocalsRequest>(command, DecodeLocals, [&](const auto& request) {
            return GetLocals(request.level, request.locals, request.upvalues, request.environment);
        }));
        return;
    case CMD_GET_GLOBALS:
        m_engine->ReplyVarList(command, GetGlobals());
        return;
    case CMD_GET_REGISTRY:
        m_engine->ReplyVarList(command, GetRegistry());
        return;
    case CMD_GET_STACK:
        m_engine->ReplyVarList(command, GetStack());
        return;
    case CMD_GET_BACKTRACE:
        m_engine->ReplyBacktrace(command, GetBacktrace());
        return;
    }
}

std::vector<BacktraceEntry> Context::GetBacktrace()
{
    std::lock_guard lock(m_lock);
    std::vector<BacktraceEntry> entries;
    // Levels are numbered across every running thread from the innermost frame. The top thread's
    // frames come first, newest first, then the frames of the threads that resumed it, so level 0
    // is the frame that was running when the hook fired.
    std::int32_t level = 0;
    for (auto record = m_threadStack.rbegin(); record != m_threadStack.rend(); ++record) {
        const std::vector<CallFrame>& frames = (*record)->callFrames;
        for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
            // shortSource is passed as a pointer into the frame's own buffer.
            entries.push_back(BacktraceEntry { (*record)->handle, FunctionDescription(*frame), frame->Source(),
                frame->shortSource.data(), frame->currentLine, level++ });
        }
    }
    return entries;
}

// Runs a collector on the current thread; a collector that finds nothing to
// collect answers with an empty list.
template <typename Collect>
std::vector<LuaVar> Context::CollectOnCurrentThread(Collect collect)
{
    std::lock_guard lock(m_lock);
    std::vector<LuaVar> out;
    lua_State* L = GetCurrentThread();
    // A negative result discards anything the collector had already added.
    if (collect(out, L, HandleOf(L)) < 0)
        out.clear();
    return out;
}

std::vector<LuaVar> Context::GetGlobals()
{
    return CollectOnCurrentThread([](std::vector<LuaVar>& out, lua_State* L, std::int32_t handle) {
        return CollectTableFields(out, L, handle, LUA_GLOBALSINDEX);
    });
}

std::vector<LuaVar> Context::GetRegistry()
{
    return CollectOnCurrentThread([](std::vector<LuaVar>& out, lua_State* L, std::int32_t handle) {
        return CollectTableFields(out, L, handle, LUA_REGISTRYINDEX);
    });
}

std::vector<LuaVar> Context::GetStack()
{
    return CollectOnCurrentThread(CollectStackSlots);
}

// Field values come from the shared reference table, so they are described
// on the current thread whatever thread the record names; an unknown handle
// still answers empty.
std::vector<LuaVar> Context::GetFields(const LuaVar& value)
{
    std::lock_guard lock(m_lock);
    std::vector<LuaVar> out;
    // A zero handle skips this check. A nonzero handle must still name a known thread.
    if (value.thread != 0 && !ThreadOf(value.thread))
        return out;
    if (CollectVarFields(out, GetCurrentThread(), value) < 0)
        out.clear();
    return out;
}

std::vector<LuaVar> Context::GetLocals(const StackLevel& level, bool locals, bool upvalues, bool environment)
{
    std::lock_guard lock(m_lock);
    std::vector<LuaVar> out;
    lua_State* thread = ThreadOf(level.thread);
    if (!thread)
        return out;
    // A zero handle is resolved here, so the reply names the thread's real handle rather than 0.
    const std::int32_t handle = level.thread == 0 ? HandleOf(thread) : level.thread;
    if (CollectLevelVariables(out, GetCurrentThread(), thread, handle, level.level, locals, upvalues, environment) < 0)
        out.clear();
    return out;
}

} // namespace Kelvash::Detail
