/*
 * Runs a Lua script under DebugSession, paused inside a function reached by a tail call, and
 * evaluates debugger code at each stack level, including the level that has no function. A fixed
 * table pins the expected values at levels 0 to 2. Then 1000 statements from RandomCode, at random
 * levels and threads, must each get a reply of the right type. The fixture's SetUp starts the
 * script and waits for the stop. TearDown acknowledges it, continues, and expects the script to
 * end with 0, so every test also proves the script still runs to completion.
 */
#include "tests/ScriptDebugger/DebugSession.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace Kelvash;
using namespace Kelvash::Testing;

// Paused at line 4 inside `inner`, which `middle` tail-called: level 0 is
// inner, level 1 the lost tail call (a level without a function), level 2 the
// main chunk. A coroutine is suspended in `waiting` meanwhile.
const char* const tailCallScript = "local up = 5\n" // 1
                                   "local function inner(a)\n" // 2
                                   "  local b = a + up\n" // 3
                                   "  return b\n" // 4
                                   "end\n" // 5
                                   "local function middle(a)\n" // 6
                                   "  return inner(a + 1)\n" // 7
                                   "end\n" // 8
                                   "Global = 7\n" // 9
                                   "local co = coroutine.create(function(v)\n" // 10
                                   "  local waiting = v\n" // 11
                                   "  coroutine.yield(waiting)\n" // 12
                                   "end)\n" // 13
                                   "coroutine.resume(co, 3)\n" // 14
                                   "local r = middle(1)\n"; // 15

class TailCallLevels : public ::testing::Test {
protected:
    void SetUp() override
    {
        session.Start(tailCallScript, "@tc.lua",
            [&] { session.Send(CMD_ADD_BREAKPOINT, Wire().Str("@tc.lua").Int(3)); });
        stop = session.ExpectStop();
        ASSERT_EQ(stop.line, 4);
    }

    void TearDown() override
    {
        // The stop is acknowledged before continuing.
        session.Acknowledge(stop);
        session.Send(CMD_CONTINUE);
        EXPECT_EQ(session.Finish(), 0);
    }

    // Each request carries the expression, then the thread, then the level. The reply is read as
    // one variable.
    WireVar Eval(const std::string& expression, std::int32_t level, std::int32_t thread = 0)
    {
        const Frame reply = session.Ask(CMD_EVAL, Wire().Str(expression).Int(thread).Int(level));
        EXPECT_EQ(reply.type, REPLY_VAR) << expression;
        WireReader reader(reply.body);
        return ReadVar(reader);
    }

    DebugSession session;
    Stop stop;
};

constexpr std::int32_t FunctionType = 6;
constexpr std::int32_t TableType = 5;

// A level without a function has no locals, upvalues or environment of its
// own: its names resolve as globals, and code that tail-calls from the
// debugger's text lands on such levels too.
TEST_F(TailCallLevels, NamesAtALevelWithoutAFunctionResolveAsGlobals)
{
    const struct {
        std::string expression;
        std::int32_t level;
        std::string value;
    } cases[] = {
        { "return b", 0, "7" },
        { "return b", 1, "nil" },
        { "return Global", 1, "7" },
        { "return up", 1, "nil" },
        { "Global = 8", 1, "" },
        { "return Global", 2, "8" },
        { "nosuch = 1", 1, "Variable 'nosuch' doesn't exist here." },
        { "return getlocals(true, true, true).Global", 1, "8" },
        { "return getlocals().b", 1, "nil" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.expression, c.level).value, c.value) << c.expression << " at level " << c.level;

    // A function defined and tail-called inside the evaluated text itself returns pairs, a
    // function.
    EXPECT_EQ(Eval("local function f() return pairs end return f()", 0).type, FunctionType);
    // Asks for the locals of thread 0, level 1 with all three flags set. Even the functionless
    // level must answer with a list.
    const Frame locals = session.Ask(CMD_GET_LOCALS, Wire().Int(0).Int(1).Bool(true).Bool(true).Bool(true));
    EXPECT_EQ(locals.type, REPLY_VAR_LIST);
    EXPECT_EQ(Eval("return getlocals(true, true, true)", 1).type, TableType);
}

// Builds random debugger code from names the paused levels know and do not
// know, with tail calls, closures, assignments, errors and loops over tables.
class RandomCode {
public:
    explicit RandomCode(std::uint32_t seed)
        : random_(seed)
    {
    }

    // One of twelve forms is picked. The last form joins two more statements, and each of those
    // may recurse again.
    std::string Statement()
    {
        switch (Pick(12)) {
        case 0:
            return "return " + Expression(2);
        case 1:
            return Name() + " = " + Expression(2);
        case 2:
            return "local function f() return " + Expression(2) + " end return f()";
        case 3:
            return "return (function() return " + Expression(2) + " end)()";
        case 4:
            return "local function g(n) if n > 0 then return g(n - 1) end return " + Expression(1)
                + " end return g(" + std::to_string(Pick(4)) + ")";
        case 5:
            return "for k, v in pairs(" + Expression(1) + ") do local _ = k end";
        case 6:
            return "return getlocals(" + Flag() + ", " + Flag() + ", " + Flag() + ")";
        case 7:
            return "error(" + Expression(1) + ")";
        case 8:
            return "return pcall(function() " + Name() + " = " + Expression(1) + " end)";
        case 9:
            return "return coroutine.wrap(function() return " + Expression(1) + " end)()";
        case 10:
            return "local t = {" + Expression(1) + ", k = " + Expression(1)
                + "} return Kelvash.tostring_detail(t)";
        default:
            return Statement() + "; " + Statement();
        }
    }

private:
    std::size_t Pick(std::size_t count)
    {
        // Uniform over 0 to count - 1, so count must be positive.
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
    }

    std::string Name()
    {
        // Mixes the paused levels' locals and upvalues, a global, undefined names, the script
        // table's and internal helper names, and a name no code can spell.
        static const char* const names[] = { "a", "b", "up", "v", "waiting", "Global", "nosuch", "getlocals",
            "Kelvash", "pairs", "inner", "middle", "co", "r", "_G", "__Kelvash_getlocals__",
            "__Kelvash_setmetatable__", "(*temporary)" };
        return names[Pick(std::size(names))];
    }

    // Gives nil, true and false each with probability one third.
    std::string Flag() { return Pick(3) == 0 ? "nil" : Pick(2) ? "true" : "false"; }

    std::string Expression(int depth)
    {
        // At depth 0 only the first three forms, which do not recurse, can be picked. Because
        // depth drops by one per nesting, Expression(2) nests at most two levels.
        switch (depth > 0 ? Pick(8) : Pick(3)) {
        case 0:
            return Name();
        case 1:
            // Integers from -50 to 49.
            return std::to_string(static_cast<int>(Pick(100)) - 50);
        case 2:
            return Pick(2) ? "'text'" : "{}";
        case 3:
            return Expression(depth - 1) + (Pick(2) ? " + " : " .. ") + Expression(depth - 1);
        case 4:
            return Name() + "." + Name();
        case 5:
            return "tostring(" + Expression(depth - 1) + ")";
        case 6:
            return "select('#', " + Expression(depth - 1) + ")";
        default:
            return "(function() return " + Expression(depth - 1) + " end)()";
        }
    }

    std::mt19937 random_;
};

TEST_F(TailCallLevels, SurvivesRandomEvaluationsAtRandomLevels)
{
    // Fixed seeds make the 1000 statements and their levels and threads the same on every run.
    RandomCode code(20261214);
    std::mt19937 random(4);
    const std::int32_t threads[] = { 0, 1, 2, 77 };
    for (int i = 0; i < 1000; ++i) {
        const std::string text = code.Statement();
        // Covers negative levels and levels past the paused stack as well as the valid ones.
        const std::int32_t level = std::uniform_int_distribution<std::int32_t>(-2, 5)(random);
        const std::int32_t thread = threads[std::uniform_int_distribution<std::size_t>(0, 3)(random)];
        // Every third request is CMD_EVAL_ALL, which must answer with a list instead of a single
        // variable.
        const std::int32_t type = i % 3 == 0 ? CMD_EVAL_ALL : CMD_EVAL;
        const Frame reply = session.Ask(type, Wire().Str(text).Int(thread).Int(level));
        // ASSERT stops at the first wrong reply and prints the statement and level that caused it.
        ASSERT_EQ(reply.type, type == CMD_EVAL ? REPLY_VAR : REPLY_VAR_LIST) << text << " at level " << level;
    }
    // The paused script still answers and, in TearDown, runs to its end.
    EXPECT_EQ(Eval("return 1 + 1", 0).value, "2");
}

} // namespace
