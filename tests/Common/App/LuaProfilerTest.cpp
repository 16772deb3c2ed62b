#include "Common/App/LuaProfiler.h"

#include "tests/Common/App/ScriptFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace AppTest {
namespace {

using namespace Zobrel;

// A clock at 10 MHz that only scripts move, by assigning to the global
// "now" (an assignment, unlike a call, is no event of its own), so every time
// in a report is exact and belongs to the function that moved it.
lua_State* ClockState = nullptr;
std::uint64_t FakeCounter()
{
    lua_getglobal(ClockState, "now");
    const auto ticks = static_cast<std::uint64_t>(lua_tonumber(ClockState, -1));
    lua_pop(ClockState, 1);
    return ticks;
}

class LuaProfilerTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ClockState = L;
        ASSERT_EQ(Run("now = 5000000000"), "");
        SetProfilerClock(FakeCounter, 10000000);
        OpenProfiler();
    }
    // Registers the module again, with no records.
    void OpenProfiler()
    {
        OpenProfilerLibrary(L, [](void* user, const char* text) { *static_cast<std::string*>(user) += text; }, &report);
        lua_pop(L, 1);
    }
    void TearDown() override
    {
        SetProfilerClock(nullptr, 0);
        ScriptTest::TearDown();
    }

    // Runs a script file so that its functions have a source and lines.
    void RunFile(const std::string& code)
    {
        dir.WriteFile("Main.lua", code);
        ASSERT_EQ(LoadScriptFile(L, "Main.lua"), 0);
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
    }

    // The report has exactly these rows, in any order, and nothing before it.
    void ExpectReportWithoutWarnings(std::vector<std::string> rows, const std::string& context);

    std::string report;
};

const std::string RULE = std::string(90, '-') + "\n";
const std::string HEADER = "   Calls   Full Time    Own Time                  Function Module\n" + RULE;
// One call of "work" (line 1) that moved the clock by 1000 ticks.
const std::string WORK_ONCE = "       1      0.0001      0.0001                      work @Main.lua.1\n";

// One report row, with the times as the report shows them.
std::string Row(int calls, const char* fullTime, const char* ownTime, const char* function,
    const char* module)
{
    char row[256];
    std::snprintf(row, sizeof row, "%8d %11s %11s %25s %s\n", calls, fullTime, ownTime, function, module);
    return row;
}

// The rows between the rules, sorted: rows of equal full time come in no set
// order.
std::vector<std::string> SortedRows(const std::string& report)
{
    const size_t first = report.find(RULE);
    const size_t last = report.rfind(RULE);
    if (first == std::string::npos || first == last)
        return { "no report: " + report };
    std::istringstream lines(report.substr(first + RULE.size(), last - first - RULE.size()));
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line + "\n");
    std::sort(rows.begin(), rows.end());
    return rows;
}

void LuaProfilerTest::ExpectReportWithoutWarnings(std::vector<std::string> rows, const std::string& context)
{
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(report.substr(0, HEADER.size()), HEADER) << context;
    EXPECT_EQ(SortedRows(report), rows) << context << "\n" << report;
}

TEST_F(LuaProfilerTest, ReportsCallsFullAndOwnTimeSortedByFullTime)
{
    RunFile("function inner() now = now + 5000 end\n"
            "function outer()\n"
            "  now = now + 20000\n"
            "  inner()\n"
            "  inner()\n"
            "end\n"
            "profiler.start()\n"
            "outer()\n"
            "profiler.stop()\n"
            "profiler.dump()\n");
    EXPECT_EQ(report,
        HEADER
            + "       1      0.0030      0.0020                     outer @Main.lua.2\n"
              "       2      0.0010      0.0010                     inner @Main.lua.1\n"
              "       1      0.0000      0.0000                      stop =[C].-1\n"
            + RULE + "  Total:       0.0030\n");
}

// A hundred million seconds of one call: the shown seconds are worked out without
// the multiplication overflowing.
TEST_F(LuaProfilerTest, LongTimesAreShownInWholeSeconds)
{
    RunFile("function long() now = now + 1e15 end\n"
            "profiler.start()\n"
            "long()\n"
            "profiler.dump()\n");
    EXPECT_NE(report.find("       1 100000000.0000 100000000.0000                      long @Main.lua.1\n"), std::string::npos)
        << report;
}

TEST_F(LuaProfilerTest, RecursionCountsItsTimeOnceAndAsOwnTime)
{
    RunFile("function dive(depth)\n"
            "  now = now + 10000\n"
            "  if depth > 1 then dive(depth - 1) end\n"
            "end\n"
            "profiler.start()\n"
            "dive(3)\n"
            "profiler.dump()\n");
    EXPECT_EQ(report,
        HEADER
            + "       3      0.0030      0.0030                      dive @Main.lua.1\n"
              "       1      0.0000      0.0000                      dump =[C].-1\n"
            + RULE + "  Total:       0.0030\n");
}

TEST_F(LuaProfilerTest, NestedStartsCountAndStopWarnsAtAnotherLevel)
{
    RunFile("function work() now = now + 1000 end\n"
            "function stopInside() profiler.stop() end\n"
            "profiler.start()\n"
            "profiler.start()\n"
            "profiler.stop()\n" // still running: the inner pair only counts
            "work()\n"
            "stopInside()\n"
            "work()\n" // not measured
            "profiler.dump()\n");
    EXPECT_NE(report.find("WARNING: profiler stopped at a different stack level.\n"), std::string::npos);
    EXPECT_NE(report.find("       1      0.0001      0.0001                      work @Main.lua.1\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("stopInside @Main.lua.2\n"), std::string::npos);
}

TEST_F(LuaProfilerTest, StoppingWhileIdleDoesNothingAndNamelessFunctionsShowNull)
{
    RunFile("profiler.stop()\n"
            "profiler.stop()\n"
            "profiler.start()\n"
            "\n"
            ";(function() now = now + 3000 end)()\n"
            "profiler.stop()\n"
            "profiler.dump()\n");
    EXPECT_EQ(report.find("WARNING"), std::string::npos) << report;
    EXPECT_NE(report.find("       1      0.0003      0.0003                    (null) @Main.lua.5\n"), std::string::npos)
        << report;
    EXPECT_TRUE(lua_gethook(L) == nullptr);
}

TEST_F(LuaProfilerTest, FunctionsRunningBeforeStartGiveOneWarningEach)
{
    RunFile("function caller() profiler.start() end\n"
            "caller()\n"
            "profiler.stop()\n");
    EXPECT_EQ(report, "WARNING: prof_leave at stack base, ignored\n");
}

TEST_F(LuaProfilerTest, LongKeysAreCutTheSameWayEveryTime)
{
    const std::string longName(300, 'n');
    RunFile("function " + longName + "() now = now + 100 end\n"
            "profiler.start()\n" + longName + "()\n" + longName + "()\n"
            "profiler.dump()\n");
    EXPECT_NE(report.find("       2"), std::string::npos) << report;
    const std::string line = report.substr(HEADER.size(), report.find('\n', HEADER.size()) - HEADER.size());
    EXPECT_LT(line.size(), 300u);
}

// Coroutines made during a profile inherit its hook; once the profile has
// stopped, they run unmeasured and drop the hook at their first call.
TEST_F(LuaProfilerTest, ACoroutineResumedAfterStopIsNotCountedAndDropsTheHook)
{
    RunFile("function work() now = now + 1000 end\n"
            "profiler.start()\n"
            "later = coroutine.create(function() work() coroutine.yield() work() end)\n"
            "profiler.stop()\n"
            "coroutine.resume(later)\n"
            "hookAfterResume = debug.gethook(later)\n"
            "coroutine.resume(later)\n"
            "profiler.dump()\n");
    EXPECT_EQ(report.find("work"), std::string::npos) << report;
    lua_getglobal(L, "hookAfterResume");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
}

// The profile of a coroutine ends soundly from the main thread, whether the
// coroutine is suspended or finished, and the coroutine runs on unmeasured.
TEST_F(LuaProfilerTest, AProfileStartedInACoroutineStopsFromTheMainThread)
{
    for (const char* ending : { "coroutine.yield() rest()", "" }) {
        report.clear();
        OpenProfiler();
        const std::string body = std::string("  profiler.start()\n  work()\n  ") + ending + "\n";
        RunFile("function work() now = now + 1000 end\n"
                "function rest() now = now + 1000 end\n"
                "profiled = coroutine.create(function()\n"
            + body
            + "end)\n"
              "coroutine.resume(profiled)\n"
              "profiler.dump()\n"
              "coroutine.resume(profiled)\n"
              "profiler.dump()\n");
        EXPECT_NE(report.find(WORK_ONCE), std::string::npos) << ending << "\n" << report;
        // Run after the dump.
        EXPECT_EQ(report.find("rest"), std::string::npos) << ending;
        EXPECT_TRUE(lua_gethook(L) == nullptr);
        lua_getglobal(L, "profiled");
        EXPECT_TRUE(lua_gethook(lua_tothread(L, -1)) == nullptr) << ending;
        lua_pop(L, 1);
    }
}

TEST_F(LuaProfilerTest, CallsOnOtherCoroutinesAreLeftOut)
{
    RunFile("function work() now = now + 1000 end\n"
            "function elsewhere() now = now + 5000 end\n"
            "profiler.start()\n"
            "coroutine.wrap(function() elsewhere() end)()\n"
            "work()\n"
            "profiler.stop()\n"
            "profiler.dump()\n");
    EXPECT_EQ(report.find("elsewhere"), std::string::npos) << report;
    EXPECT_NE(report.find(WORK_ONCE), std::string::npos) << report;
}

// Engine code that catches a callback's error and calls on.
int ProtectedCalls(lua_State* L)
{
    lua_pushvalue(L, 1);
    if (lua_pcall(L, 0, 0, 0) != 0)
        lua_pop(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 0, 0);
    return 0;
}

struct StackCase {
    const char* name;
    std::string functions; // from line 2 of Main.lua
    std::string profiled;
    std::vector<std::string> rows; // besides those of "busy" and "stop"
};

// Lua raises no return event for the frames an error unwinds, and a tail call
// takes its caller's place on Lua's stack; the profiler keeps its own stack in
// step either way, so the work after them ("busy") is charged to its own
// function only and "stop" finds its own level. A function that a C function
// calls has no name.
TEST_F(LuaProfilerTest, CaughtErrorsAndTailCallsKeepTheStackInStep)
{
    lua_register(L, "protectedCalls", ProtectedCalls);
    const char* C = "=[C].-1";
    const std::vector<StackCase> cases = {
        { "pcall of a failing function", "function fail() now = now + 1000 error('failed') end\n",
            "pcall(fail)",
            { Row(1, "0.0001", "0.0000", "pcall", C), Row(1, "0.0001", "0.0001", "(null)", "@Main.lua.2"),
                Row(1, "0.0000", "0.0000", "error", C) } },
        { "a failure several recursive calls deep",
            "function dive(n) now = now + 1000 if n > 1 then dive(n - 1) else error('bottom') end end\n"
            "function diveThree() dive(3) end\n",
            "pcall(diveThree)",
            { Row(1, "0.0003", "0.0000", "pcall", C), Row(1, "0.0003", "0.0000", "(null)", "@Main.lua.3"),
                Row(3, "0.0003", "0.0003", "dive", "@Main.lua.2"), Row(1, "0.0000", "0.0000", "error", C) } },
        { "xpcall, whose handler runs where the error is raised",
            "function fail() now = now + 1000 error('failed') end\n"
            "function handle(message) now = now + 2000 return message end\n",
            "xpcall(fail, handle)",
            { Row(1, "0.0003", "0.0000", "xpcall", C), Row(1, "0.0003", "0.0001", "(null)", "@Main.lua.2"),
                Row(1, "0.0002", "0.0000", "error", C),
                Row(1, "0.0002", "0.0002", "(null)", "@Main.lua.3") } },
        { "a chain of tail calls",
            "function leaf() now = now + 1000 end\n"
            "function last() now = now + 2000 leaf() end\n"
            "function middle() now = now + 4000 return last() end\n"
            "function first() now = now + 8000 return middle() end\n",
            "first()",
            { Row(1, "0.0015", "0.0008", "first", "@Main.lua.5"),
                Row(1, "0.0007", "0.0004", "middle", "@Main.lua.4"),
                Row(1, "0.0003", "0.0002", "last", "@Main.lua.3"),
                Row(1, "0.0001", "0.0001", "leaf", "@Main.lua.2") } },
        { "an error in a tail-called function",
            "function last() now = now + 2000 error('in a tail call') end\n"
            "function first() now = now + 1000 return last() end\n",
            "pcall(first)",
            { Row(1, "0.0003", "0.0000", "pcall", C), Row(1, "0.0003", "0.0001", "(null)", "@Main.lua.3"),
                Row(1, "0.0002", "0.0002", "last", "@Main.lua.2"), Row(1, "0.0000", "0.0000", "error", C) } },
        { "an error caught by a C function that calls on",
            "function fail() now = now + 1000 error('failed') end\n"
            "function other() now = now + 2000 end\n",
            "protectedCalls(fail, other)",
            { Row(1, "0.0003", "0.0000", "protectedCalls", C),
                Row(1, "0.0001", "0.0001", "(null)", "@Main.lua.2"), Row(1, "0.0000", "0.0000", "error", C),
                Row(1, "0.0002", "0.0002", "(null)", "@Main.lua.3") } },
    };
    for (const StackCase& stackCase : cases) {
        report.clear();
        OpenProfiler();
        RunFile("function busy() now = now + 50000 end\n" + stackCase.functions + "profiler.start()\n"
            + stackCase.profiled + "\nbusy()\nprofiler.stop()\nprofiler.dump()\n");
        std::vector<std::string> rows = stackCase.rows;
        rows.push_back(Row(1, "0.0050", "0.0050", "busy", "@Main.lua.1"));
        rows.push_back(Row(1, "0.0000", "0.0000", "stop", C));
        ExpectReportWithoutWarnings(rows, stackCase.name);
    }
}

// The engine's own calls into scripts catch errors with no function of
// theirs on Lua's stack.
TEST_F(LuaProfilerTest, AnErrorCaughtOutsideAnyFunctionEndsItsFrames)
{
    RunFile("function fail() now = now + 1000 error('failed') end\n"
            "function busy() now = now + 50000 end\n");
    const auto callProfiler = [this](const char* operation) {
        lua_getglobal(L, "profiler");
        lua_getfield(L, -1, operation);
        lua_remove(L, -2);
        lua_call(L, 0, 0);
    };
    callProfiler("start");
    EXPECT_NE(Run("fail()"), "");
    EXPECT_EQ(Run("busy()"), "");
    callProfiler("stop");
    callProfiler("dump");
    ExpectReportWithoutWarnings({ Row(2, "0.0051", "0.0000", "(null)", "=test.0"),
                                    Row(1, "0.0001", "0.0001", "fail", "@Main.lua.1"),
                                    Row(1, "0.0000", "0.0000", "error", "=[C].-1"),
                                    Row(1, "0.0050", "0.0050", "busy", "@Main.lua.2"),
                                    Row(1, "0.0000", "0.0000", "(null)", "=[C].-1") },
        "caught outside any function");
}

TEST(ProfilerPrintfTest, LinesAreCutAt16KiB)
{
    std::string printed;
    SetProfilerClock(nullptr, 0);
    lua_State* L = luaL_newstate();
    OpenProfilerLibrary(L, [](void* user, const char* text) { *static_cast<std::string*>(user) = text; }, &printed);
    const std::string longText(20000, 'x');
    ProfilerPrintf("%s", longText.c_str());
    EXPECT_EQ(printed.size(), 16u * 1024 - 1);
    lua_close(L);
}

} // namespace
} // namespace AppTest
