/*
 * Runs scripts in a DebugSession against a fake debugger to check the client's control flow. It
 * covers breakpoints, stop notices and their acknowledgement, stop serials, stepping, breaking,
 * aborting, and the loss of the debugger. Breakpoint bodies carry zero-based lines, while stops
 * report one-based lines. Start takes the script, its chunk name, a callback that sends commands
 * before the run, and a callback given the state after it. Each stop is acknowledged before the
 * command that resumes it, and Finish returns 0 when a script ends or is aborted.
 */
#include "ScriptDebugger/Common/Kelvash.h"
#include "tests/ScriptDebugger/DebugSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace Kelvash;
using namespace Kelvash::Testing;

// The same body serves both adding and removing a breakpoint: the source name, then the zero-based
// line.
std::string BreakpointBody(const std::string& source, std::int32_t zeroBasedLine)
{
    return Wire().Str(source).Int(zeroBasedLine);
}

TEST(Control, BreakpointStopsBeforeItsLineAndWaitsForTheAcknowledgement)
{
    DebugSession session;
    session.Start("local a = 1\nlocal b = 2\nlocal c = 3\nlocal d = 4\nlocal e = 5\n"
                  "local f = 6\nlocal g = 7\nlocal h = 8\nlocal i = 9\nlocal j = 10\nlocal k = 11\n",
        "@t.lua", [&] { session.Send(CMD_ADD_BREAKPOINT, BreakpointBody("@t.lua", 9)); });
    const Stop stop = session.ExpectStop();
    EXPECT_EQ(stop.source, "@t.lua");
    EXPECT_EQ(stop.line, 10);
    EXPECT_EQ(stop.serial, 1);
    EXPECT_FALSE(stop.repeat);

    // Not yet acknowledged: the continue is ignored, queries are answered.
    session.Send(CMD_CONTINUE);
    const Frame stack = session.Ask(CMD_GET_STACK);
    EXPECT_EQ(stack.type, REPLY_VAR_LIST);
    // Asking for the stop again produces a fresh CMD_STOPPED carrying the next serial, 2, with the
    // repeat flag set.
    session.Send(CMD_RESEND_STOP);
    auto resent = session.fake.NextOfType(CMD_STOPPED);
    ASSERT_TRUE(resent);
    WireReader reader(resent->body);
    EXPECT_EQ(reader.Str(), "@t.lua");
    EXPECT_EQ(reader.Int(), 10);
    EXPECT_EQ(reader.Int(), 2);
    EXPECT_TRUE(reader.Bool());

    session.Acknowledge(stop);
    session.Send(CMD_CONTINUE);
    // The resent notice needs its own acknowledgement before the script goes.
    EXPECT_FALSE(session.fake.NextOfType(CMD_PAUSED, 300ms));
    // Replying to the resent notice's own id acknowledges it. Only then does a continue resume the
    // script.
    session.fake.Send(REPLY_EMPTY_B, resent->id);
    session.Send(CMD_CONTINUE);
    auto resumed = session.fake.NextOfType(CMD_PAUSED);
    ASSERT_TRUE(resumed);
    // The CMD_PAUSED that announces the script running again carries false.
    EXPECT_EQ(resumed->body, Wire().Bool(false).Bytes());
    EXPECT_EQ(session.Finish(), 0);
}

TEST(Control, StopSerialGrowsAndFollowsTheDebugger)
{
    DebugSession session;
    session.Start("local a = 1\nlocal b = 2\nlocal c = 3\nlocal d = 4\n", "@t.lua", [&] {
        session.Send(CMD_ADD_BREAKPOINT, BreakpointBody("@t.lua", 0));
        session.Send(CMD_ADD_BREAKPOINT, BreakpointBody("@t.lua", 2));
        session.Send(CMD_ADD_BREAKPOINT, BreakpointBody("@t.lua", 3));
        session.Send(CMD_ADD_BREAKPOINT, BreakpointBody("@t.lua", 2));
        session.Send(CMD_REMOVE_BREAKPOINT, BreakpointBody("@t.lua", 7));
    });
    Stop stop = session.ExpectStop();
    EXPECT_EQ(stop.line, 1);
    EXPECT_EQ(stop.serial, 1);
    // Setting 7 and then 2 gives the next stop serial 8, so the later, lower value did not pull
    // the serial back.
    session.Send(CMD_SET_STOP_SERIAL, Wire().Int(7));
    session.Send(CMD_SET_STOP_SERIAL, Wire().Int(2));
    session.Acknowledge(stop);
    session.Send(CMD_CONTINUE);
    stop = session.ExpectStop();
    EXPECT_EQ(stop.line, 3);
    EXPECT_EQ(stop.serial, 8);
    EXPECT_FALSE(stop.repeat);
    // The largest serial the debugger can set wraps around to 1, not below 0.
    session.Send(CMD_SET_STOP_SERIAL, Wire().Int(2147483647));
    session.Acknowledge(stop);
    session.Send(CMD_CONTINUE);
    stop = session.ExpectStop();
    EXPECT_EQ(stop.line, 4);
    EXPECT_EQ(stop.serial, 1);
    session.Acknowledge(stop);
    session.Send(CMD_CONTINUE);
    EXPECT_EQ(session.Finish(), 0);
}

const char* const stepScript = "local function inner()\n" // 1
                               "  local a = 1\n" // 2
                               "  return a\n" // 3
                               "end\n" // 4
                               "local function outer()\n" // 5
                               "  local b = inner()\n" // 6
                               "  return b\n" // 7
                               "end\n" // 8
                               "local x = outer()\n" // 9
                               "local y = 2\n"; // 10

const char* const coroutineScript = "local co = coroutine.create(function()\n" // 1
                                    "  local a = 1\n" // 2
                                    "  coroutine.yield(a)\n" // 3
                                    "  return 2\n" // 4
                                    "end)\n" // 5
                                    "coroutine.resume(co)\n" // 6
                                    "local z = 3\n" // 7
                                    "coroutine.resume(co)\n"; // 8

const char* const failedCallScript = "local function bad() error('x') end\n" // 1
                                     "local ok = pcall(bad)\n" // 2
                                     "local w = 1\n" // 3
                                     "local v = 2\n"; // 4

const char* const tailCallScript = "local function last()\n" // 1
                                   "  return 1\n" // 2
                                   "end\n" // 3
                                   "local function first()\n" // 4
                                   "  return last()\n" // 5
                                   "end\n" // 6
                                   "local r = first()\n" // 7
                                   "local s = 2\n"; // 8

TEST(Control, StepsStopWhereExpected)
{
    const struct {
        const char* what;
        const char* script;
        std::int32_t breakpointLine; // one-based
        std::vector<std::int32_t> steps;
        std::vector<std::int32_t> expectedLines;
    } cases[] = {
        { "into, over, over out of the callee", stepScript, 6, { CMD_STEP_INTO, CMD_STEP_OVER, CMD_STEP_OVER },
            { 2, 3, 7 } },
        { "over a call", stepScript, 6, { CMD_STEP_OVER }, { 7 } },
        { "out of a function", stepScript, 2, { CMD_STEP_OUT }, { 7 } },
        { "over a yield into the resumer", coroutineScript, 3, { CMD_STEP_OVER }, { 7 } },
        { "into a resumed coroutine", coroutineScript, 8, { CMD_STEP_INTO }, { 4 } },
        { "over after a failed protected call", failedCallScript, 2, { CMD_STEP_OVER }, { 3 } },
        { "over a tail call", tailCallScript, 7, { CMD_STEP_OVER }, { 8 } },
        { "out of a tail-called function", tailCallScript, 2, { CMD_STEP_OUT }, { 8 } },
    };
    // Each case removes its breakpoint at the first stop, so only the steps decide where later
    // stops fall. Each step follows the acknowledgement of the previous stop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DebugSession session;
        session.Start(c.script, "@t.lua",
            [&] { session.Send(CMD_ADD_BREAKPOINT, BreakpointBody("@t.lua", c.breakpointLine - 1)); });
        Stop stop = session.ExpectStop();
        EXPECT_EQ(stop.line, c.breakpointLine);
        session.Send(CMD_REMOVE_BREAKPOINT, BreakpointBody("@t.lua", c.breakpointLine - 1));
        std::vector<std::int32_t> lines;
        for (std::int32_t step : c.steps) {
            session.Acknowledge(stop);
            session.Send(step);
            stop = session.ExpectStop();
            lines.push_back(stop.line);
        }
        EXPECT_EQ(lines, c.expectedLines);
        session.Acknowledge(stop);
        session.Send(CMD_CONTINUE);
        EXPECT_EQ(session.Finish(), 0);
    }
}

TEST(Control, StepRequestsWhileRunningDoNothing)
{
    DebugSession session;
    session.Start("local n = 0\nfor i = 1, 200000 do n = n + i end\nlocal last = n\n", "@t.lua", [&] {
        session.Send(CMD_STEP_OVER);
        session.Send(CMD_STEP_OUT);
    });
    // Step requests sent while no stop is in effect start no stepping, so the loop runs to its end
    // without any CMD_PAUSED.
    EXPECT_FALSE(session.fake.NextOfType(CMD_PAUSED, 300ms));
    EXPECT_EQ(session.Finish(), 0);
}

TEST(Control, BreakStopsARunningScript)
{
    DebugSession session;
    // The script never ends on its own, so CMD_BREAK must stop it while it runs. After the
    // acknowledgement, CMD_ABORT ends it with status 0.
    session.Start("local n = 0\nwhile true do n = n + 1 end\n");
    session.Send(CMD_BREAK);
    const Stop stop = session.ExpectStop();
    EXPECT_EQ(stop.source, "@t.lua");
    session.Acknowledge(stop);
    session.Send(CMD_ABORT);
    EXPECT_EQ(session.Finish(), 0);
}

TEST(Control, PeerCloseWhilePausedAbortsTheScript)
{
    DebugSession session;
    session.Start("local a = 1\nlocal b = 2\n", "@t.lua",
        [&] { session.Send(CMD_ADD_BREAKPOINT, BreakpointBody("@t.lua", 0)); });
    session.ExpectStop();
    // Closing the connection while paused must end the wait at once, in well under three seconds,
    // and Finish still returns 0.
    const auto before = std::chrono::steady_clock::now();
    session.fake.Close();
    EXPECT_EQ(session.Finish(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);
}

TEST(Control, LostConnectionRaisesAtEveryLaterLine)
{
    DebugSession session;
    // ran starts true, so the test fails unless the after-run callback finds the global Ran unset;
    // nil reads as false.
    bool ran = true;
    // The abort error is caught by the pcall, but the next line raises it again.
    session.Start(
        "local ok = pcall(function()\n  local x = 1\nend)\nRan = true\n", "@t.lua",
        [&] { session.Send(CMD_ADD_BREAKPOINT, BreakpointBody("@t.lua", 1)); },
        [&](lua_State* L) {
            lua_getglobal(L, "Ran");
            ran = lua_toboolean(L, -1);
            lua_pop(L, 1);
        });
    EXPECT_EQ(session.ExpectStop().line, 2);
    session.fake.Close();
    EXPECT_EQ(session.Finish(), 0);
    EXPECT_FALSE(ran);
}

// Outside a protected run (the engine calls frame callbacks directly) nothing
// would catch the abort error: a lost debugger raises none there, the engine's
// handler hears of it once, and the scripts run on undebugged.
TEST(Control, LostDebuggerOutsideAProtectedRunRaisesNothing)
{
    // Static, so the captureless handler can count into it; it is reset on each run.
    static int handlerCalls;
    handlerCalls = 0;
    SetConnectionLostHandler([] { ++handlerCalls; });
    DebugSession session;
    std::vector<int> statuses;
    std::atomic<bool> started { false };
    session.Start("function Tick() local a = 1\n  return a\nend\n", "@t.lua", {}, [&](lua_State* L) {
        started = true;
        // The after-run callback waits up to 5 seconds, 500 polls of 10 ms, for the close to be
        // noticed. It then calls Tick twice; both calls must return 0, and the handler must run
        // exactly once in all.
        for (int i = 0; i < 500 && IsConnected(L); ++i)
            std::this_thread::sleep_for(10ms);
        for (int call = 0; call < 2; ++call) {
            lua_getglobal(L, "Tick");
            statuses.push_back(lua_pcall(L, 0, 1, 0));
            lua_pop(L, 1);
        }
    });
    // Closing only after the callback has begun puts the loss after the main chunk and before the
    // calls to Tick.
    for (int i = 0; i < 500 && !started; ++i)
        std::this_thread::sleep_for(10ms);
    session.fake.Close();
    EXPECT_EQ(session.Finish(), 0);
    EXPECT_EQ(statuses, (std::vector<int> { 0, 0 }));
    EXPECT_EQ(handlerCalls, 1);
    // Clearing the handler stops later tests from counting into this static.
    SetConnectionLostHandler(nullptr);
}

} // namespace
