#include "Common/App/LuaProfiler.h"

#include "tests/Common/App/ScriptFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

    std::string report;
};

const std::string RULE = std::string(90, '-') + "\n";
const std::string HEADER = "   Calls   Full Time    Own Time                  Function Module\n" + RULE;
// One call of "work" (line 1) that moved the clock by 1000 ticks.
const std::string WORK_ONCE = "       1      0.0001      0.0001                      work @Main.lua.1\n";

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
