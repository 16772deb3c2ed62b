#pragma once

#include "ScriptDebugger/Common/Command.h"
#include "ScriptDebugger/Common/LuaVar.h"
#include "ScriptDebugger/Common/Detail/Client/CallFrame.h"
#include "ScriptDebugger/Common/Detail/Client/CommandQueue.h"

#include <lua.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Kelvash::Detail {

class RemoteEngine;

enum DebugState : std::int32_t {
    DEBUGSTATE_INITIAL = 0,
    DEBUGSTATE_RUN = 1,
    DEBUGSTATE_STEP_INTO = 2,
    DEBUGSTATE_STEP_OVER = 3,
    DEBUGSTATE_STEP_OUT = 4,
    DEBUGSTATE_BREAK = 5,
};

// The frames of one Lua thread as the hook has seen them, innermost last.
struct ThreadRecord {
    lua_State* L = nullptr;
    std::int32_t handle = 0;
    std::vector<CallFrame> callFrames;
};

struct ErrorLocation {
    std::string message;
    std::string source;
    std::int32_t line = -1;
};

// The one debug context bound to the main Lua state.
class Context {
public:
    Context();
    virtual ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Start-up and the operations the engine reaches through the entry points.
    std::int32_t Init(lua_State* L);
    void OpenLibs();
    std::int32_t Connect();
    std::int32_t WaitForStart();
    std::int32_t PCall(lua_State* L, int nargs, int nresults, int errfunc);
    std::int32_t Resume(lua_State* L, int nargs);
    void Output(std::int32_t kind, const std::string& text, const std::string& source, std::int32_t line);
    void ReportError(const char* message);
    static int OnPanic(lua_State* L);
    void Log(const LogRecord& record, bool send);
    bool IsConnected();
    lua_State* GetMainState() const { return _mainThread.L; }
    lua_State* GetCurrentThread() const { return m_threadStack.back()->L; }
    // Returns the flag's previous value.
    bool SetHookEnabled(bool enabled);
    static ErrorLocation ParseErrorLocation(const std::string& message);
    void OnCommand(const Command& command);

    // The hook and execution control.
    void OnHook(lua_State* L, lua_Debug* ar);
    void SetState(std::int32_t requested);
    void BeginThread(lua_State* co);
    void EndThread(lua_State* co);
    // Gives a coroutine made by coroutine.create its record and handle.
    void RegisterCoroutine(lua_State* L, lua_State* co);

    // Commands and queries.
    std::int32_t DispatchCommands();
    std::vector<BacktraceEntry> GetBacktrace();
    std::vector<LuaVar> GetGlobals();
    std::vector<LuaVar> GetRegistry();
    std::vector<LuaVar> GetStack();
    std::vector<LuaVar> GetFields(const LuaVar& value);
    std::vector<LuaVar> GetLocals(const StackLevel& level, bool locals, bool upvalues, bool environment);

    // Evaluation.
    std::int32_t Evaluate(lua_State* L, std::int32_t level, const std::string& expression, bool hookFlag);
    std::vector<LuaVar> EvaluateAll(const std::string& expression, const StackLevel& level, bool hookFlag);
    LuaVar EvaluateOne(const std::string& expression, const StackLevel& level, bool hookFlag);
    std::vector<LuaVar> EvaluateList(const std::vector<std::string>& expressions, const StackLevel& level,
        bool hookFlag);

    // Thread handles: the numbers the debugger sees in place of lua_State
    // pointers. 1 is the main state, coroutines count on in creation order;
    // 0 names the current thread. Unknown or collected threads give null.
    std::int32_t HandleOf(lua_State* L) const;
    lua_State* ThreadOf(std::int32_t handle);

    RemoteEngine& Engine() { return *m_engine; }
    std::int32_t GetDebugState() const { return m_debugState; }
    std::int32_t GetStopSerial() const { return m_stopSerial; }
    bool IsHookEnabled() const { return m_hookEnabled; }
    bool IsStarted() const { return m_started; }
    const std::set<Breakpoint, BreakpointLess>& GetBreakpoints() const { return m_breakpoints; }

    // Shortens the start-up wait (tests only; the default is 10 s).
    static void SetStartWaitForTesting(std::chrono::milliseconds wait);

private:
    friend class QueryScope;

    std::int32_t FinishScriptRun(lua_State* L, int result);
    template <typename Describe>
    auto EvaluateAndDescribe(const std::string& expression, const StackLevel& level, bool hookFlag,
        Describe describe);
    template <typename Collect>
    std::vector<LuaVar> CollectOnCurrentThread(Collect collect);
    void NormalizeFrames(ThreadRecord& record, lua_State* L, int depth, int event);
    bool ShouldStop(const ThreadRecord& record, const lua_Debug& ar);
    void PauseLoop(lua_State* L, const lua_Debug& ar);
    void LeaveForLostDebugger(lua_State* L);
    void TakeStepBase();
    void DispatchCommand(const Command& command);
    void ServeQuery(const Command& command);
    ThreadRecord* FindRunningRecord(lua_State* L);
    lua_State* ThreadForLevel(const StackLevel& level, std::int32_t& handle);

    std::recursive_mutex m_lock;
    std::int32_t m_debugState = DEBUGSTATE_INITIAL;
    bool m_aborted = false;
    bool m_hookEnabled = true;
    bool m_queryRunning = false;
    std::int32_t m_stopSerial = 0;
    std::int32_t m_pendingAcks = 0;
    bool m_resendStop = false;
    bool m_started = false;
    ThreadRecord _mainThread;
    std::map<lua_State*, ThreadRecord> m_threads;
    std::vector<ThreadRecord*> m_threadStack;
    lua_State* m_stepThread = nullptr;
    std::vector<CallFrame> m_stepFrames;
    CommandQueue m_commands;
    std::unique_ptr<RemoteEngine> m_engine;
    std::set<Breakpoint, BreakpointLess> m_breakpoints;
    SourceNames m_sourceNames;
    std::int32_t m_nextHandle = 2;
    // Depth of the protected runs (PCall, Resume) under way: only inside one
    // can the abort error end a script quietly.
    int m_protectedRuns = 0;
    bool m_lossReported = false;
};

// Sets the query flag for its lifetime, also when a Lua error leaves the query.
class QueryScope {
public:
    explicit QueryScope(Context& context)
        : m_context(context)
        , m_saved(context.m_queryRunning)
    {
        m_context.m_queryRunning = true;
    }
    ~QueryScope() { m_context.m_queryRunning = m_saved; }
    QueryScope(const QueryScope&) = delete;
    QueryScope& operator=(const QueryScope&) = delete;

private:
    Context& m_context;
    bool m_saved;
};

// The lua_Hook given to Lua: forwards to the current context, if any.
void HookTrampoline(lua_State* L, lua_Debug* ar);
void InstallHook(lua_State* L);

} // namespace Kelvash::Detail
