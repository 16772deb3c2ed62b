/*
 * Checks how the client attaches to a Lua state and what it sends. It runs undebugged when nothing
 * listens, lets go of a debugger the start wait gave up on, and ignores a listener owned by
 * another user. It keeps breakpoints sent before the start and counts a start taken in the wait's
 * last pass. It also covers the records sent for script errors and Print, error-location parsing,
 * and the errors raised by the replaced assert and coroutine functions. SetServerAddress, called
 * before Attach, chooses where the client connects, and Detach ends each state's attachment.
 */
#include "ScriptDebugger/Common/CommandBody.h"
#include "ScriptDebugger/Common/Detail/Client/Context.h"
#include "ScriptDebugger/Common/Detail/Client/ThreadLibs.h"
#include "ScriptDebugger/Common/Kelvash.h"
#include "ScriptDebugger/Common/KelvashAssert.h"
#include "tests/ScriptDebugger/DebugSession.h"
#include "tests/ScriptDebugger/ForeignListener.h"
#include "tests/ScriptDebugger/LiveHeap.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace Kelvash;
using namespace Kelvash::Detail;
using namespace Kelvash::Testing;

// Points the client at a port where nothing listens.
class NoDebugger {
public:
    // RefusingPort supplies a port where nothing listens, so Attach gives up without waiting out
    // the start wait.
    NoDebugger() { SetServerAddress("127.0.0.1", refusing_.Port()); }

private:
    RefusingPort refusing_;
};

// A state attached without a debugger: the client is in place, undebugged.
struct UndebuggedState {
    // Declared before L, so the address is set before the constructor attaches.
    NoDebugger noDebugger;
    lua_State* L = luaL_newstate();

    UndebuggedState() { Attach(L); }
    // Detach must report that the state was attached.
    ~UndebuggedState() { EXPECT_TRUE(Detach(L)); }

    // Runs code with a plain protected call: the message, or "" on success.
    std::string Run(const char* code)
    {
        // A load error and a run error both leave their message on top of the stack, where it is
        // read and popped.
        if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            std::string message = lua_tostring(L, -1);
            lua_pop(L, 1);
            return message;
        }
        return {};
    }
};

TEST(Startup, WithoutDebuggerRunsUndebuggedWithTheReplacedFunctions)
{
    const auto before = std::chrono::steady_clock::now();
    UndebuggedState state;
    // With nothing listening, Attach returns within two seconds and sets no hook.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    lua_State* L = state.L;
    EXPECT_EQ(lua_gethook(L), nullptr);
    EXPECT_FALSE(IsConnected(L));
    ASSERT_NE(GetContext(), nullptr);
    EXPECT_FALSE(GetContext()->IsHookEnabled());

    // assert, coroutine.create and coroutine.resume are the client's C functions, a Kelvash table
    // is added, and print is removed.
    lua_getglobal(L, "assert");
    EXPECT_EQ(lua_tocfunction(L, -1), &Detail::Assert);
    lua_getglobal(L, "coroutine");
    lua_getfield(L, -1, "create");
    EXPECT_EQ(lua_tocfunction(L, -1), &CoroutineCreate);
    lua_getfield(L, -2, "resume");
    EXPECT_EQ(lua_tocfunction(L, -1), &CoroutineResume);
    lua_getglobal(L, "Kelvash");
    EXPECT_TRUE(lua_istable(L, -1));
    lua_getglobal(L, "print");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);

    // Print returns 0 even with no debugger to send to. Detach of a state that was never attached
    // returns false, and attaching the same state again throws.
    EXPECT_EQ(Print(L, "dropped"), 0);
    lua_State* other = luaL_newstate();
    EXPECT_FALSE(Detach(other));
    lua_close(other);
    EXPECT_THROW(Attach(L), std::runtime_error);
}

TEST(Startup, PrintWithoutContextFails)
{
    // The previous test's Detach left no context, so Print now returns -1.
    EXPECT_EQ(GetContext(), nullptr);
    EXPECT_EQ(Print(nullptr, "nothing"), -1);
    EXPECT_FALSE(IsConnected(nullptr));
}

// A debugger that the start wait gives up is let go, whether it never sent
// the start, aborted during the wait or answered the handshake only after it:
// the program neither keeps its connection nor queues what it sends.
TEST(Startup, DebuggerGivenUpByTheWaitIsLetGo)
{
    enum class Way { NeverStarts, AbortsDuringTheWait, AnswersTheHandshakeLate };
    for (const Way way : { Way::NeverStarts, Way::AbortsDuringTheWait, Way::AnswersTheHandshakeLate }) {
        SCOPED_TRACE(static_cast<int>(way));
        FakeDebugger fake;
        // A handshake delayed by 800 ms outlasts the 300 ms wait.
        if (way == Way::AnswersTheHandshakeLate)
            fake.DelayHandshake(800ms);
        SetServerAddress("127.0.0.1", fake.Port());
        std::thread aborter([&] {
            if (way == Way::AbortsDuringTheWait && fake.WaitConnected())
                fake.Send(CMD_ABORT);
        });
        // The abort case gets a 10 s wait so that the abort, not the deadline, ends it; the other
        // cases give up after 300 ms. The wait is put back to 10 s after Attach.
        Context::SetStartWaitForTesting(way == Way::AbortsDuringTheWait ? 10s : 300ms);
        lua_State* L = luaL_newstate();
        Attach(L);
        Context::SetStartWaitForTesting(10s);
        aborter.join();
        EXPECT_EQ(lua_gethook(L), nullptr);
        EXPECT_TRUE(fake.WaitPeerClosed());
        EXPECT_FALSE(IsConnected(L));

        // 64 messages of 1 MiB each arrive after the wait. Live heap must grow by less than 8 MiB,
        // so the client neither keeps nor buffers them.
        const std::ptrdiff_t before = LiveHeapBytes();
        for (int i = 0; i < 64; ++i)
            fake.Send(CMD_LOG, 2, std::string(1 << 20, 'x'));
        std::this_thread::sleep_for(200ms);
        EXPECT_LT(static_cast<std::ptrdiff_t>(LiveHeapBytes()) - before, 8 << 20);
        Detach(L);
    }
}

// Whoever listens on the debugger's port drives the game's scripts: a
// listener of another user gets no handshake, and the game runs undebugged.
TEST(Startup, ListenerOfAnotherUserGetsNoHandshake)
{
    if (!ForeignListener::CanChangeUser())
        GTEST_SKIP() << "running the listener as another user needs root";
    ForeignListener foreign;
    ASSERT_TRUE(foreign.IsListening());
    SetServerAddress("127.0.0.1", foreign.Port());
    Context::SetStartWaitForTesting(2s);
    lua_State* L = luaL_newstate();
    Attach(L);
    Context::SetStartWaitForTesting(10s);
    EXPECT_EQ(lua_gethook(L), nullptr);
    EXPECT_FALSE(IsConnected(L));
    // false means the client connected but sent no handshake within 5 s.
    EXPECT_EQ(foreign.ClientSentHandshake(5s), std::optional<bool>(false));
    Detach(L);
}

TEST(Startup, BreakpointsSentBeforeStartAreInPlace)
{
    DebugSession session;
    session.Start("local a = 1\nlocal b = 2\n", "@t.lua", [&] {
        session.Send(CMD_ADD_BREAKPOINT, Wire().Str("@t.lua").Int(1));
        session.Send(CMD_ADD_BREAKPOINT, Wire().Str("@t.lua").Int(1));
    });
    const Stop stop = session.ExpectStop();
    EXPECT_EQ(stop.line, 2);
    session.Acknowledge(stop);
    session.Send(CMD_CONTINUE);
    EXPECT_EQ(session.Finish(), 0);
}

// A start command taken in the wait's last pass counts, however short the
// wait: the flag is tested before the deadline.
TEST(Startup, StartTakenInTheLastPassCounts)
{
    const int failuresBefore = AssertionFailureCount();
    {
        Context context;
        // With a zero wait, a CMD_START already taken by OnCommand still makes WaitForStart return
        // 0.
        Context::SetStartWaitForTesting(0ms);
        context.OnCommand(Command(CommandHeader { CMD_START, 2, 0 }, {}));
        EXPECT_EQ(context.WaitForStart(), 0);
        Context::SetStartWaitForTesting(10s);
    }
    // Destroyed without ever having a main state: reported, not fatal.
    EXPECT_EQ(AssertionFailureCount(), failuresBefore + 1);
}

TEST(Output, ScriptErrorIsSentAsErrorRecord)
{
    DebugSession session;
    session.Start("Emit('hello')");
    auto log = session.fake.NextOfType(CMD_LOG);
    ASSERT_TRUE(log);
    WireReader reader(log->body);
    EXPECT_EQ(reader.Int(), LOG_ERROR);
    EXPECT_NE(reader.Str().find("attempt to call global 'Emit'"), std::string::npos);
    EXPECT_EQ(reader.Str(), "@t.lua");
    EXPECT_EQ(reader.Int(), 1);
    EXPECT_NE(session.Finish(), 0);
}

TEST(Output, PrintWhileConnectedSendsAnOutputRecord)
{
    FakeDebugger fake;
    SetServerAddress("127.0.0.1", fake.Port());
    // Attach blocks on the script thread until the start arrives, so CMD_START is sent from here
    // once the connection is made.
    std::thread script([] {
        lua_State* L = luaL_newstate();
        Attach(L);
        EXPECT_EQ(Print(L, "hello"), 0);
        Detach(L);
    });
    ASSERT_TRUE(fake.WaitConnected());
    fake.Send(CMD_START);
    auto log = fake.NextOfType(CMD_LOG);
    script.join();
    ASSERT_TRUE(log);
    EXPECT_EQ(log->body, Wire().Int(LOG_OUTPUT).Str("hello").Str("").Int(0).Bool(true).Int(0).Bytes());
}

TEST(ErrorLocation, ParsesLuaMessages)
{
    const struct {
        std::string message;
        std::string expectedMessage;
        std::string source;
        std::int32_t line;
    } cases[] = {
        { "Main.lua:12: boom", "Main.lua:12: boom", "Main.lua", 12 },
        { "[string \"__DURVANE_DUMMY_FUNCTION__\"]:5: oops", "oops", "", -1 },
        { "[string \"other\"]:5: oops", "[string \"other\"]:5: oops", "", 5 },
        { "C:/x/y.lua:3: bad", "C:/x/y.lua:3: bad", "C:/x/y.lua", 3 },
        { "no location here", "no location here", "", -1 },
        { "a::b", "a::b", "a", 0 },
        { "x:7:", "x:7:", "x", 7 },
    };
    for (const auto& c : cases) {
        const ErrorLocation location = Context::ParseErrorLocation(c.message);
        EXPECT_EQ(location.message, c.expectedMessage) << c.message;
        EXPECT_EQ(location.source, c.source) << c.message;
        EXPECT_EQ(location.line, c.line) << c.message;
    }
}

TEST(ReplacedFunctions, RaiseTheirErrors)
{
    UndebuggedState state;
    const struct {
        const char* code;
        const char* expected; // "" for success
    } cases[] = {
        { "assert(nil, 'bad')", "[string \"assert(nil, 'bad')\"]:1: bad" },
        { "assert(false)", "[string \"assert(false)\"]:1: assertion failed!" },
        { "assert(1, 2) assert()", "" },
        { "if select('#', assert(1, 2)) ~= 0 then error('values returned') end", "" },
        { "coroutine.create(string.len)", "Lua function expected" },
        { "coroutine.resume(1)", "coroutine expected" },
        { "local co = coroutine.create(function() end) coroutine.resume(co) coroutine.resume(co)",
            "cannot resume non-suspended coroutine" },
        { "local co = coroutine.create(function() error('inner', 0) end) coroutine.resume(co)", "]:1: inner" },
        { "local co = coroutine.create(function(a) local b = coroutine.yield(a + 1) return b * 2 end)\n"
          "local ok, v = coroutine.resume(co, 1) assert(ok and v == 2)\n"
          "ok, v = coroutine.resume(co, 5) assert(ok and v == 10)",
            "" },
    };
    for (const auto& c : cases) {
        const std::string message = state.Run(c.code);
        // An empty expected text means success; otherwise the message must contain it. The
        // replaced assert returns no values when its check passes, unlike the stock one, and an
        // error inside a coroutine comes out of resume as an error of the caller.
        if (c.expected[0] == '\0')
            EXPECT_EQ(message, "") << c.code;
        else
            EXPECT_NE(message.find(c.expected), std::string::npos) << c.code << " gave " << message;
    }
}

} // namespace
