#include "ScriptDebugger/Common/Detail/Client/Context.h"

#include "ScriptDebugger/Common/Detail/RemoteEngine.h"
#include "ScriptDebugger/Common/Detail/Responses.h"
#include "ScriptDebugger/Common/Kelvash.h"
#include "ScriptDebugger/Common/KelvashAssert.h"

#include "Common/Core/DebugOutput.h"

#include <limits>

namespace Kelvash::Detail {

void HookTrampoline(lua_State* L, lua_Debug* ar)
{
    if (Context* context = GetContext())
        context->OnHook(L, ar);
}

void InstallHook(lua_State* L)
{
    lua_sethook(L, HookTrampoline, LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE, 0);
}

namespace {

bool IsStepState(std::int32_t state)
{
    return state == DEBUGSTATE_STEP_INTO || state == DEBUGSTATE_STEP_OVER || state == DEBUGSTATE_STEP_OUT;
}

bool IsValidState(std::int32_t state)
{
    return state >= DEBUGSTATE_RUN && state <= DEBUGSTATE_BREAK;
}

// Serials stay positive: the one after the largest is 1 again (the debugger
// may set any serial, the largest too).
std::int32_t NextStopSerial(std::int32_t serial)
{
    return serial == std::numeric_limits<std::int32_t>::max() ? 1 : serial + 1;
}

} // namespace

// Lua runs no return hook for functions that an error unwinds, and a yield
// leaves the frames of a coroutine without a record on its resumer's record.
// Each event therefore first drops the frames that cannot be live any more:
// those of other threads above this thread's frames and those deeper than the
// event's own call-info index. A tail call enters its frame one index above
// the caller's and then takes the caller's index; the first line event of the
// callee moves the frame down instead of dropping it.
void Context::NormalizeFrames(ThreadRecord& record, lua_State* L, int depth, int event)
{
    std::vector<CallFrame>& frames = record.callFrames;
    while (!frames.empty() && frames.back().thread != L)
        frames.pop_back();
    if (event == LUA_HOOKLINE && frames.size() >= 2 && frames.back().depth == depth + 1
        && frames[frames.size() - 2].depth == depth)
        frames.back().depth = depth;
    const int deepestLive = event == LUA_HOOKCALL ? depth - 1 : depth;
    while (!frames.empty() && frames.back().depth > deepestLive)
        frames.pop_back();
}

// Each event asks Lua only for what it uses: the call event records the whole
// frame, a return needs none, and a line event only moves the frame's line.
void Context::OnHook(lua_State* L, lua_Debug* ar)
{
    if (!m_hookEnabled || m_queryRunning)
        return;
    std::unique_lock lock(m_lock);
    KELVASH_ASSERT(m_debugState != DEBUGSTATE_INITIAL && "Not initialized");
    ThreadRecord& record = *m_threadStack.back();
    std::vector<CallFrame>& frames = record.callFrames;
    switch (ar->event) {
    case LUA_HOOKCALL:
        lua_getinfo(L, "nSl", ar);
        NormalizeFrames(record, L, ar->i_ci, ar->event);
        frames.emplace_back().Assign(L, *ar, m_sourceNames);
        return;
    case LUA_HOOKRET:
    case LUA_HOOKTAILRET:
        // A tail return carries no call-info index; its frame is the top one.
        if (ar->event == LUA_HOOKRET)
            NormalizeFrames(record, L, ar->i_ci, ar->event);
        if (m_debugState == DEBUGSTATE_STEP_OUT && m_stepThread == record.L && frames.size() <= m_stepFrames.size())
            SetState(DEBUGSTATE_BREAK);
        if (!frames.empty())
            frames.pop_back();
        return;
    default:
        lua_getinfo(L, "Sl", ar);
        NormalizeFrames(record, L, ar->i_ci, LUA_HOOKLINE);
        if (frames.empty() || frames.back().depth < ar->i_ci) {
            // The hook came in while this function was already running.
            lua_getinfo(L, "n", ar);
            frames.emplace_back().Assign(L, *ar, m_sourceNames);
        } else {
            frames.back().currentLine = ar->currentline;
        }
        break;
    }
    if (ShouldStop(record, *ar))
        SetState(DEBUGSTATE_BREAK);
    if (m_debugState != DEBUGSTATE_BREAK && m_commands.IsEmpty() && m_engine->IsConnected())
        return;
    PauseLoop(L, *ar);
}

bool Context::ShouldStop(const ThreadRecord& record, const lua_Debug& ar)
{
    if (m_debugState == DEBUGSTATE_STEP_INTO)
        return true;
    if (m_debugState == DEBUGSTATE_STEP_OVER && m_stepThread == record.L
        && record.callFrames.size() <= m_stepFrames.size())
        return true;
    if (m_breakpoints.empty() || !ar.source)
        return false;
    return m_breakpoints.contains(BreakpointKey { ar.source, ar.currentline - 1 });
}

void Context::PauseLoop(lua_State* L, const lua_Debug& ar)
{
    std::int32_t previous = DEBUGSTATE_RUN;
    std::int32_t result = DispatchCommands();
    for (;;) {
        if (result != 0 || !m_engine->IsConnected()) {
            LeaveForLostDebugger(L);
            return;
        }
        if (m_debugState != DEBUGSTATE_BREAK)
            return;
        if (m_resendStop || previous != DEBUGSTATE_BREAK) {
            m_resendStop = false;
            auto* acknowledgement = new UpdateResponseWaiter(&m_pendingAcks);
            m_stopSerial = NextStopSerial(m_stopSerial);
            m_engine->SendStopped(ar.source ? ar.source : "", ar.currentline, m_stopSerial,
                previous == DEBUGSTATE_BREAK, acknowledgement);
        }
        previous = m_debugState;
        if (m_commands.IsEmpty())
            m_commands.WaitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(1));
        result = DispatchCommands();
    }
}

// The debugger aborted or went away. Inside a protected run the script ends
// with the abort error, which that run takes as a success. Elsewhere (the
// engine's own calls into scripts, such as frame callbacks) nothing would
// catch the error and the program would end as if the script had failed, so
// none is raised: the hook goes off and the engine is told that the debugger
// is gone, once, and ends the game.
void Context::LeaveForLostDebugger(lua_State* L)
{
    if (!m_lossReported) {
        m_lossReported = true;
        Zobrel::DebugPrintString(m_engine->IsConnected()
                ? "The debugger aborted the script; the game ends.\n"
                : "The debugger connection was lost; the game ends.\n");
        if (ConnectionLostHandler handler = GetConnectionLostHandler())
            handler();
    }
    if (m_protectedRuns > 0) {
        m_aborted = true;
        luaL_error(L, "");
    }
    m_hookEnabled = false;
}

void Context::TakeStepBase()
{
    const ThreadRecord& top = *m_threadStack.back();
    m_stepThread = top.L;
    m_stepFrames = top.callFrames;
}

void Context::SetState(std::int32_t requested)
{
    std::lock_guard lock(m_lock);
    const std::int32_t current = m_debugState;
    if (requested == current || current == DEBUGSTATE_INITIAL) {
        if (current == DEBUGSTATE_STEP_OVER || current == DEBUGSTATE_STEP_OUT)
            TakeStepBase();
        return;
    }
    if (!IsValidState(requested)) {
        KELVASH_ASSERT(false && "Value of 'state' is illegal.");
        return;
    }
    if (current == DEBUGSTATE_BREAK) {
        if (m_pendingAcks > 0)
            return;
        m_debugState = requested;
        m_engine->SendPaused(false);
    } else if (requested == DEBUGSTATE_BREAK) {
        m_debugState = DEBUGSTATE_BREAK;
        m_engine->SendPaused(true);
    } else if (current == DEBUGSTATE_RUN || IsStepState(current)) {
        // Stepping needs a stop first; a step state stays until the stop.
    }
    if (m_debugState == DEBUGSTATE_STEP_OVER || m_debugState == DEBUGSTATE_STEP_OUT)
        TakeStepBase();
}

void Context::BeginThread(lua_State* co)
{
    std::lock_guard lock(m_lock);
    auto record = m_threads.find(co);
    if (record == m_threads.end()) {
        RegisterCoroutine(co, co);
        record = m_threads.find(co);
    }
    m_threadStack.push_back(&record->second);
}

void Context::EndThread(lua_State* co)
{
    std::lock_guard lock(m_lock);
    if (m_threadStack.size() < 2 || m_threadStack.back()->L != co) {
        KELVASH_ASSERT(0 && "Couldn't end coroutine.");
        return;
    }
    if ((m_debugState == DEBUGSTATE_STEP_OVER || m_debugState == DEBUGSTATE_STEP_OUT) && co == m_stepThread)
        SetState(DEBUGSTATE_BREAK);
    m_threadStack.pop_back();
}

} // namespace Kelvash::Detail
