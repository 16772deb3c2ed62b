#include "ScriptDebugger/Common/KelvashAssert.h"
#include "tests/ScriptDebugger/DebugSession.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Kelvash;
using namespace Kelvash::Testing;

// Collects variable names in reply order, so whole orders can be compared.
std::vector<std::string> Names(const std::vector<WireVar>& vars)
{
    std::vector<std::string> names;
    for (const WireVar& var : vars)
        names.push_back(var.name);
    return names;
}

// Returns the first variable with that name, or null. For a shadowed name this is the earlier
// entry in reply order.
const WireVar* Find(const std::vector<WireVar>& vars, const std::string& name)
{
    auto found = std::find_if(vars.begin(), vars.end(), [&](const WireVar& var) { return var.name == name; });
    return found == vars.end() ? nullptr : &*found;
}

// Paused at line 8, inside f(p) with locals x, x (inner block), t, and the
// upvalue up; Global = 3 lives in the environment.
const char* const queryScript = "local up = 10\n" // 1
                                "Global = 3\n" // 2
                                "local function f(p)\n" // 3
                                "  local x = 2\n" // 4
                                "  local t = setmetatable({ k = 1 }, { __tostring = function() error('no') end })\n" // 5
                                "  do\n" // 6
                                "    local x = 20\n" // 7
                                "    Result = p + x + up\n" // 8
                                "  end\n" // 9
                                "  return t\n" // 10
                                "end\n" // 11
                                "f(1)\n"; // 12

class PausedQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        session.Start(queryScript, "@q.lua", [&] { session.Send(CMD_ADD_BREAKPOINT, Wire().Str("@q.lua").Int(7)); },
            [&](lua_State* L) {
                lua_getglobal(L, "Result");
                result = lua_tonumber(L, -1);
                lua_pop(L, 1);
            });
        stop = session.ExpectStop();
        // An ASSERT here skips the test body when the stop lands elsewhere.
        ASSERT_EQ(stop.line, 8);
    }

    void TearDown() override
    {
        session.Acknowledge(stop);
        session.Send(CMD_CONTINUE);
        EXPECT_EQ(session.Finish(), 0);
    }

    // The body carries the expression, then thread, then level, although this helper takes level
    // before thread. The reply is a single variable.
    WireVar Eval(const std::string& expression, std::int32_t level = 0, std::int32_t thread = 0)
    {
        const Frame reply = session.Ask(CMD_EVAL, Wire().Str(expression).Int(thread).Int(level));
        EXPECT_EQ(reply.type, REPLY_VAR);
        WireReader reader(reply.body);
        return ReadVar(reader);
    }

    // The body carries thread and level, then three flags. The last flag brings in the
    // environment's entries, which is how Global appears below.
    std::vector<WireVar> Locals(std::int32_t thread, std::int32_t level, bool environment = false)
    {
        const Frame reply = session.Ask(
            CMD_GET_LOCALS, Wire().Int(thread).Int(level).Bool(true).Bool(true).Bool(environment));
        EXPECT_EQ(reply.type, REPLY_VAR_LIST);
        return ReadVarList(reply.body);
    }

    DebugSession session;
    Stop stop;
    double result = 0;
};

TEST_F(PausedQueries, LocalsUpvaluesAndEnvironmentInOrder)
{
    // The parameter comes first, then the locals in declaration order with the shadowing x after
    // t, then the upvalue up.
    const std::vector<WireVar> vars = Locals(0, 0, true);
    const std::vector<std::string> names = Names(vars);
    ASSERT_GE(names.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
        (std::vector<std::string> { "p", "x", "t", "x", "up" }));
    EXPECT_TRUE(Find(vars, "Global"));
    EXPECT_EQ(Find(vars, "Global")->value, "3");
    // The raising __tostring shows the built-in text and the script goes on.
    const WireVar* t = Find(vars, "t");
    ASSERT_TRUE(t);
    // t's value starts with 0x, the built-in address text, because its __tostring raises.
    EXPECT_EQ(t->value.rfind("0x", 0), 0u) << t->value;
    EXPECT_TRUE(t->hasFields);

    // Sending the variable back names the table, and its fields list the metatable entry first,
    // then k.
    const Frame fields = session.Ask(CMD_GET_FIELDS, WriteVar(*t));
    EXPECT_EQ(Names(ReadVarList(fields.body)), (std::vector<std::string> { "(*metatable)", "k" }));
    // A level past the stack, an unknown thread handle, and a variable naming that handle all get
    // empty lists rather than errors.
    EXPECT_TRUE(Locals(0, 40).empty());
    EXPECT_TRUE(Locals(99, 0).empty());
    WireVar unknown = *t;
    unknown.thread = 99;
    EXPECT_TRUE(ReadVarList(session.Ask(CMD_GET_FIELDS, WriteVar(unknown)).body).empty());
}

TEST_F(PausedQueries, EvaluationSeesAndAssignsTheLevel)
{
    const struct {
        std::string expression;
        std::string name;
        std::string value;
    } cases[] = {
        { "return p + 1", "return p + 1", "2" },
        { "return x", "return x", "2" },
        { "return getlocals().x", "return getlocals().x", "20" },
        { "local y = 1; return y", "local y = 1; return y", "1" },
        { "return Kelvash.tostring(1)", "return Kelvash.tostring(1)", "1" },
        { "return nosuch", "return nosuch", "nil" },
        { "nosuch = 1", "<error>", "Variable 'nosuch' doesn't exist here." },
        { "return 1 +", "<error>", "" },
        { "p = 5", "", "" },
        { "up = 7", "", "" },
        { "Global = 4", "", "" },
        { "", "", "" },
    };
    // A successful expression is named by its own text. A failed one is named <error>, with the
    // message as its value. A statement with no result comes back with empty name and value. Plain
    // x gives the outer 2, while getlocals().x gives the block's 20. Only the "unexpected symbol"
    // part of the syntax error is checked.
    for (const auto& c : cases) {
        const WireVar var = Eval(c.expression);
        EXPECT_EQ(var.name, c.name) << c.expression;
        if (c.name == "<error>" && c.value.empty())
            EXPECT_NE(var.value.find("unexpected symbol"), std::string::npos) << var.value;
        else
            EXPECT_EQ(var.value, c.value) << c.expression;
    }
    // The assignments above stuck: p is now 5. CMD_EVAL returns only the first result, while
    // CMD_EVAL_ALL returns one variable per result, showing up as 7 and Global as 4.
    EXPECT_EQ(Eval("return p, up, Global").value, "5");
    const Frame all = session.Ask(CMD_EVAL_ALL, Wire().Str("return p, up, Global").Int(0).Int(0));
    const std::vector<WireVar> values = ReadVarList(all.body);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[1].value, "7");
    EXPECT_EQ(values[2].value, "4");
    EXPECT_TRUE(ReadVarList(session.Ask(CMD_EVAL_ALL, Wire().Str("").Int(0).Int(0)).body).empty());

    // A list body is a count, the expressions, then thread and level; each result is named by its
    // expression.
    const Frame list = session.Ask(CMD_EVAL_LIST, Wire().Int(2).Str("return 1").Str("return x").Int(0).Int(0));
    EXPECT_EQ(Names(ReadVarList(list.body)), (std::vector<std::string> { "return 1", "return x" }));

    // The helper globals exist only during an evaluation.
    EXPECT_EQ(Eval("return __Kelvash_setmetatable__ == nil and __Kelvash_getlocals__ == nil", -1).value, "true");
}

TEST_F(PausedQueries, BacktraceStackGlobalsAndRegistry)
{
    const Frame trace = session.Ask(CMD_GET_BACKTRACE);
    EXPECT_EQ(trace.type, REPLY_BACKTRACE);
    WireReader reader(trace.body);
    ASSERT_EQ(reader.Int(), 2);
    EXPECT_EQ(reader.Int(), 1);
    EXPECT_EQ(reader.Str(), "f");
    EXPECT_EQ(reader.Str(), "@q.lua");
    EXPECT_EQ(reader.Str(), "q.lua");
    EXPECT_EQ(reader.Int(), 8);
    EXPECT_EQ(reader.Int(), 0);
    EXPECT_EQ(reader.Int(), 1);
    EXPECT_EQ(reader.Str(), "main_chunk");

    const std::vector<WireVar> stack = ReadVarList(session.Ask(CMD_GET_STACK).body);
    ASSERT_FALSE(stack.empty());
    EXPECT_EQ(stack[0].name, "stack:1");

    EXPECT_TRUE(Find(ReadVarList(session.Ask(CMD_GET_GLOBALS).body), "Global"));
    // No registry entry may have a name containing userdata.
    for (const WireVar& var : ReadVarList(session.Ask(CMD_GET_REGISTRY).body))
        EXPECT_EQ(var.name.find("userdata"), std::string::npos) << "the reference table is listed";
}

TEST_F(PausedQueries, UnreadableRequestIsAnsweredEmpty)
{
    // A locals body holding only the thread, and an eval body whose length is -1, cannot be read.
    // Each is still answered with an empty reply of its usual type and adds one assertion failure.
    const int failuresBefore = AssertionFailureCount();
    const Frame reply = session.Ask(CMD_GET_LOCALS, Wire().Int(0));
    EXPECT_EQ(reply.type, REPLY_VAR_LIST);
    EXPECT_TRUE(ReadVarList(reply.body).empty());
    const Frame eval = session.Ask(CMD_EVAL, Wire().Int(-5));
    EXPECT_EQ(eval.type, REPLY_VAR);
    EXPECT_EQ(AssertionFailureCount(), failuresBefore + 2);
}

TEST(CoroutineQueries, BacktraceCrossesThreadsWithTheirHandles)
{
    DebugSession session;
    session.Start("local co = coroutine.create(function(v)\n" // 1
                  "  local inside = v\n" // 2
                  "  coroutine.yield(inside)\n" // 3
                  "end)\n" // 4
                  "coroutine.resume(co, 5)\n", // 5
        "@c.lua", [&] { session.Send(CMD_ADD_BREAKPOINT, Wire().Str("@c.lua").Int(2)); });
    const Stop stop = session.ExpectStop();
    ASSERT_EQ(stop.line, 3);

    const Frame trace = session.Ask(CMD_GET_BACKTRACE);
    WireReader reader(trace.body);
    const std::int32_t count = reader.Int();
    ASSERT_GE(count, 3);
    std::vector<std::pair<std::int32_t, std::int32_t>> handlesAndLevels;
    for (std::int32_t i = 0; i < count; ++i) {
        // Skips name, source, short source and line to reach the level.
        const std::int32_t thread = reader.Int();
        reader.Str();
        reader.Str();
        reader.Str();
        reader.Int();
        handlesAndLevels.emplace_back(thread, reader.Int());
    }
    // The coroutine, handle 2, comes first at level 0. The main thread, handle 1, comes last at
    // level count - 1, so the levels count on through both threads.
    EXPECT_EQ(handlesAndLevels.front(), std::make_pair(2, 0));
    EXPECT_EQ(handlesAndLevels.back(), std::make_pair(1, count - 1));

    // Locals of the resuming thread, named by its handle.
    const Frame locals = session.Ask(CMD_GET_LOCALS, Wire().Int(1).Int(1).Bool(true).Bool(false).Bool(false));
    const std::vector<WireVar> vars = ReadVarList(locals.body);
    ASSERT_TRUE(Find(vars, "co"));
    EXPECT_EQ(Find(vars, "co")->thread, 1);
    const Frame inside = session.Ask(CMD_GET_LOCALS, Wire().Int(2).Int(0).Bool(true).Bool(false).Bool(false));
    EXPECT_EQ(Names(ReadVarList(inside.body)), (std::vector<std::string> { "v", "inside" }));

    session.Acknowledge(stop);
    session.Send(CMD_CONTINUE);
    EXPECT_EQ(session.Finish(), 0);
}

} // namespace
