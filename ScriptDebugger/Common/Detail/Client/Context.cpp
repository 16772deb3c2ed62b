/*
 * Runs the one debug context for the main Lua state and registers it in currentContext. A
 * RemoteEngine's command callback pushes commands into m_commands, and the script thread later
 * dispatches them. Init binds the state, opens the libraries, connects and waits up to startWait
 * for the debugger's start. It installs the hook only if that succeeds; otherwise it disables the
 * hook and closes the engine. PCall and Resume wrap script runs: an aborted run ends quietly, and
 * any other error goes through ReportError, which parses the message's location into a log record.
 * m_lock is recursive, so methods that lock can call one another.
 */
#include "ScriptDebugger/Common/Detail/Client/Context.h"

#include "ScriptDebugger/Common/Detail/Client/Evaluation.h"
#include "ScriptDebugger/Common/Detail/Client/LuaUtils.h"
#include "ScriptDebugger/Common/Detail/Client/ThreadLibs.h"
#include "ScriptDebugger/Common/Detail/RemoteEngine.h"
#include "ScriptDebugger/Common/Kelvash.h"
#include "ScriptDebugger/Common/KelvashAssert.h"

#include "Common/Core/Fatal.h"

#include <cctype>
#include <stdexcept>

namespace Kelvash {

namespace {
Detail::Context* currentContext = nullptr;
std::chrono::milliseconds startWait = std::chrono::seconds(10);
char threadHandlesKey;
char threadAnchorKey;
}

Detail::Context* GetContext()
{
    return currentContext;
}

namespace Detail {

Context::Context()
{
    // A second construction throws before any engine is created, so the first context stays
    // registered.
    if (currentContext)
        throw std::runtime_error("One instance of context already exists");
    m_engine = std::make_unique<RemoteEngine>(true);
    currentContext = this;
    // The callbacks capture this, and the destructor clears them before the context goes away.
    m_engine->SetCommandCallback([this](Command& command) { OnCommand(command); });
    m_engine->SetWakeCallback([this] { m_commands.Wake(); });
}

Context::~Context()
{
    // Cleared first, so that OnPanic during lua_close no longer reaches the context being
    // destroyed.
    currentContext = nullptr;
    std::lock_guard lock(m_lock);
    m_engine->SetCommandCallback({});
    m_engine->SetWakeCallback({});
    KELVASH_ASSERT(_mainThread.L != NULL);
    if (_mainThread.L)
        lua_close(_mainThread.L);
    m_engine.reset();
}

void Context::SetStartWaitForTesting(std::chrono::milliseconds wait)
{
    startWait = wait;
}

std::int32_t Context::Init(lua_State* L)
{
    std::lock_guard lock(m_lock);
    _mainThread.L = L;
    // The main state is always handle 1; coroutines are numbered from m_nextHandle, which starts
    // at 2.
    _mainThread.handle = 1;
    OpenLibs();
    m_debugState = DEBUGSTATE_RUN;
    // The thread stack starts with the main thread, so GetCurrentThread has a back element from
    // now on.
    m_threadStack.push_back(&_mainThread);
    if (Connect() < 0) {
        m_hookEnabled = false;
        // Nothing would serve the debugger from now on: it is let go rather
        // than left to queue what it sends.
        m_engine->Close();
    } else if (m_hookEnabled)
        InstallHook(L);
    return 0;
}

void Context::OpenLibs()
{
    std::lock_guard lock(m_lock);
    lua_State* L = _mainThread.L;
    lua_atpanic(L, OnPanic);
    OpenStandardLibraries(L);
    RegisterThreadLibs(L);
    RegisterScriptTable(L);
}

std::int32_t Context::Connect()
{
    std::lock_guard lock(m_lock);
    const char* host = nullptr;
    std::uint16_t port = 0;
    GetServerAddress(&host, &port);
    if (m_engine->StartClient(host, port) < 0)
        return -1;
    return WaitForStart() >= 0 ? 0 : -1;
}

std::int32_t Context::WaitForStart()
{
    std::lock_guard lock(m_lock);
    // The deadline is fixed once, and each wait is capped at 100 ms, so IsClosed is polled at
    // least that often. With the default 10 s this means at most about 100 timed passes, plus any
    // early wakes.
    const auto deadline = std::chrono::steady_clock::now() + startWait;
    if (m_started)
        return 0;
    for (;;) {
        if (m_engine->IsClosed())
            return -1;
        // Commands that arrived meanwhile are dispatched here, before any hook is installed; a
        // failure ends the wait with -1.
        if (DispatchCommands() != 0)
            return -1;
        // Tested before the deadline: a start taken in the last pass counts.
        if (m_started)
            return 0;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return -1;
        m_commands.WaitUntil(std::min(deadline, now + std::chrono::milliseconds(100)));
    }
}

void Context::OnCommand(const Command& command)
{
    m_commands.Push(command);
}

std::int32_t Context::PCall(lua_State* L, int nargs, int nresults, int errfunc)
{
    std::lock_guard lock(m_lock);
    // Cleared before each run, so an abort left over from an earlier run cannot silence this run's
    // error.
    m_aborted = false;
    ++m_protectedRuns;
    const int result = lua_pcall(L, nargs, nresults, errfunc);
    --m_protectedRuns;
    return FinishScriptRun(L, result);
}

std::int32_t Context::Resume(lua_State* L, int nargs)
{
    std::lock_guard lock(m_lock);
    m_aborted = false;
    ++m_protectedRuns;
    const int result = lua_resume(L, nargs);
    --m_protectedRuns;
    // A coroutine that yields counts as a success, just like one that finishes.
    return FinishScriptRun(L, result == LUA_YIELD ? 0 : result);
}

// A script the debugger aborted counts as a success; any other error is
// reported and its code returned with the error value left on the stack.
std::int32_t Context::FinishScriptRun(lua_State* L, int result)
{
    if (result == 0)
        return 0;
    if (m_aborted) {
        // Pops the error value, so an aborted run leaves the stack as a successful one would.
        lua_pop(L, 1);
        return 0;
    }
    // lua_tostring gives null for an error value that is neither a string nor a number, and
    // ReportError then reports "Unknown error".
    ReportError(lua_tostring(L, -1));
    return result;
}

void Context::Output(std::int32_t kind, const std::string& text, const std::string& source, std::int32_t line)
{
    std::lock_guard lock(m_lock);
    LogRecord record;
    record.kind = kind;
    record.text = text;
    record.source = source;
    record.line = line;
    if (kind == LOG_ERROR) {
        record.backtrace = GetBacktrace();
        for (const BacktraceEntry& entry : record.backtrace) {
            if (entry.line >= 0) {
                record.source = entry.source;
                record.line = entry.line;
                break;
            }
        }
    }
    Log(record, true);
}

void Context::Log(const LogRecord& record, bool send)
{
    std::lock_guard lock(m_lock);
    // When no debugger is connected, the record is dropped.
    if (send && m_engine->IsConnected())
        m_engine->SendLog(record);
}

void Context::ReportError(const char* message)
{
    std::lock_guard lock(m_lock);
    const std::string text = message ? message : "Unknown error";
    if (!m_engine->IsConnected())
        Zobrel::PanicErrorString(__FILE__, __LINE__, "Lua error has occurred: " + text);
    const ErrorLocation location = ParseErrorLocation(text);
    Output(LOG_ERROR, location.message + "\n", location.source, location.line);
}

int Context::OnPanic(lua_State* L)
{
    const char* top = lua_tostring(L, -1);
    const std::string message = top ? top : "Unknown error";
    if (Context* context = currentContext)
        context->ReportError(message.c_str());
    Zobrel::PanicErrorString(__FILE__, __LINE__, "Lua error has occurred: " + message);
}

bool Context::IsConnected()
{
    std::lock_guard lock(m_lock);
    return m_engine->IsConnected();
}

bool Context::SetHookEnabled(bool enabled)
{
    std::lock_guard lock(m_lock);
    const bool previous = m_hookEnabled;
    m_hookEnabled = enabled;
    return previous;
}

namespace {

// The chunk name of a string chunk as Lua writes it in messages:
// [string "name"] (with "..." when Lua shortened the name).
bool StringChunkName(const std::string& text, std::string& name)
{
    const std::string prefix = "[string \"";
    const std::string suffix = "\"]";
    if (text.size() < prefix.size() + suffix.size() || text.compare(0, prefix.size(), prefix) != 0
        || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    name = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    // A shortened name loses its "...", so [string "x = 1..."] gives the name x = 1.
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, "...") == 0)
        name.resize(name.size() - 3);
    return true;
}

} // namespace

ErrorLocation Context::ParseErrorLocation(const std::string& message)
{
    for (std::size_t colon = message.find(':'); colon != std::string::npos; colon = message.find(':', colon + 1)) {
        std::size_t end = colon + 1;
        std::int32_t line = 0;
        while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) {
            line = line * 10 + (message[end] - '0');
            ++end;
        }
        if (end >= message.size() || message[end] != ':')
            continue;
        const std::string source = message.substr(0, colon);
        // end + 2 skips the colon and the space that follows it; a message that ends there gives
        // an empty rest.
        const std::string rest = end + 2 <= message.size() ? message.substr(end + 2) : std::string();
        std::string chunk;
        if (StringChunkName(source, chunk)) {
            // Errors from evaluated expressions keep only their text, with no location and line
            // -1.
            if (chunk == EvaluationChunkName)
                return { rest, "", -1 };
            // Other string chunks keep the full message and line but give no source, since there
            // is no file to point to.
            return { message, "", line };
        }
        return { message, source, line };
    }
    return { message, "", -1 };
}

std::int32_t Context::HandleOf(lua_State* L) const
{
    if (L == _mainThread.L)
        return _mainThread.handle;
    const auto record = m_threads.find(L);
    // A thread that was never registered gives 0.
    return record != m_threads.end() ? record->second.handle : 0;
}

// Handles name threads through a weak table in the registry, so a handle of a
// collected coroutine finds nothing instead of freed memory. The thread found
// last stays anchored in the registry while it is inspected.
lua_State* Context::ThreadOf(std::int32_t handle)
{
    if (handle == 0)
        return GetCurrentThread();
    if (handle == _mainThread.handle)
        return _mainThread.L;
    lua_State* L = GetCurrentThread();
    // Called without creating the table; if it is absent, no coroutine has been registered and
    // there is nothing to find.
    PushRegistryTable(L, &threadHandlesKey, "v", false);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return nullptr;
    }
    lua_rawgeti(L, -1, handle);
    // A handle whose coroutine was collected finds nil in the weak table, which gives null here.
    lua_State* thread = lua_tothread(L, -1);
    lua_pushlightuserdata(L, &threadAnchorKey);
    lua_insert(L, -2);
    // Stack [table, thread] becomes [table, key, thread], and rawset stores registry[anchor] =
    // thread and pops both, leaving the table.
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    return thread;
}

void Context::RegisterCoroutine(lua_State* L, lua_State* co)
{
    // Handles grow from 2 in creation order and are not reused.
    const std::int32_t handle = m_nextHandle++;
    m_threads[co] = ThreadRecord { co, handle, {} };
    PushRegistryTable(L, &threadHandlesKey, "v", true);
    // The thread is pushed onto its own stack and then moved to L; the weak table stores it at the
    // new handle without keeping it alive.
    lua_pushthread(co);
    lua_xmove(co, L, 1);
    lua_rawseti(L, -2, handle);
    lua_pop(L, 1);
}

} // namespace Detail
} // namespace Kelvash
