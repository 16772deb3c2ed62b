#include "tests/ScriptDebugger/FakeDebugger.h"
#include "tests/ScriptDebugger/ForeignListener.h"
#include "tests/support/NetworkNamespace.h"
#include "tests/support/Waits.h"

#include "ProgramTestFixture.h"

#include <filesystem>
#include <functional>

// Xlib's macro would turn the protocol's Bool encoder into a type name.
#undef Bool

namespace {

using namespace Kelvash::Testing;
using testing::HasSubstr;
using testing::Not;
using testing::Optional;
using VandrilTest::AllowedWait;
using VandrilTest::ProgramTest;

constexpr std::uint16_t DebuggerPort = 51482;
constexpr std::int32_t CMD_ABORT = 1;
constexpr std::int32_t CMD_START = 2;
constexpr std::int32_t CMD_PAUSED = 3;
constexpr std::int32_t CMD_STOPPED = 4;
constexpr std::int32_t CMD_ADD_BREAKPOINT = 8;
constexpr std::int32_t CMD_CONTINUE = 16;
constexpr std::int32_t REPLY_EMPTY_A = 27;

// The program connects to the debugger's own port on this machine, so this
// test runs alone and gives way when something else holds that port.
TEST_F(ProgramTest, DebuggerStopsAtABreakpointInMainAndContinues)
{
    FakeDebugger debugger({}, DebuggerPort);
    if (!debugger.IsListening())
        GTEST_SKIP() << "port " << DebuggerPort << " is taken";
    std::filesystem::remove(Program().GamePath("DisableLuaDebugger"));
    Program().WriteGameFile("Main.lua", "local a = 1\nlocal b = a + 1\nPrint('continued ' .. b)\n");
    Program().Start();
    ASSERT_TRUE(debugger.WaitConnected(AllowedWait(20s)));
    debugger.Send(CMD_ADD_BREAKPOINT, 2, Wire().Str("@Main.lua").Int(1));
    debugger.Send(CMD_START, 4);

    auto paused = debugger.NextOfType(CMD_PAUSED, AllowedWait(20s));
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->body, Wire().Bool(true).Bytes());
    auto stopped = debugger.NextOfType(CMD_STOPPED, AllowedWait(5s));
    ASSERT_TRUE(stopped);
    WireReader notice(stopped->body);
    EXPECT_EQ(notice.Str(), "@Main.lua");
    EXPECT_EQ(notice.Int(), 2);
    EXPECT_FALSE(Program().WaitForOutput("continued", 300ms));

    debugger.Send(REPLY_EMPTY_A, stopped->id);
    debugger.Send(CMD_CONTINUE, 6);
    EXPECT_TRUE(Program().WaitForOutput("continued 2"));
}

// A game whose frame callbacks run scripts and that says so once they do.
constexpr const char* FrameGame = R"(
local frames = 0
listener = Zobrel.Lua__ApplicationListener:new_local()
listener:tolua__set_instance({
    OnUpdate = function(self, milliseconds)
        frames = frames + 1
        if frames == 5 then
            Print('frames are running')
        end
    end,
})
local application = Zobrel.Application:GetInstance()
application:SetListener(listener)
application:Startup()
)";

// However the debugger goes while frame callbacks run, the game ends as its
// own Terminate would: status 0, one line that says why, no crash report.
TEST_F(ProgramTest, DebuggerThatGoesAwayMidGameEndsItQuietly)
{
    const struct {
        const char* way;
        std::function<void(FakeDebugger&)> leave;
        const char* line;
    } cases[] = {
        { "closes", [](FakeDebugger& debugger) { debugger.Close(); },
            "The debugger connection was lost; the game ends." },
        { "aborts", [](FakeDebugger& debugger) { debugger.Send(CMD_ABORT, 8); },
            "The debugger aborted the script; the game ends." },
        { "sends a negative size",
            [](FakeDebugger& debugger) { debugger.SendRaw(Wire().Int(CMD_CONTINUE).Int(8).Int(-4)); },
            "The debugger connection was lost; the game ends." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        VandrilTest::ProgramDriver program(Server());
        std::filesystem::remove(program.GamePath("DisableLuaDebugger"));
        program.WriteGameFile(
            "Main.lua", std::string("function Cleanup() Print('Cleanup ran') end\n") + FrameGame);
        FakeDebugger debugger({}, DebuggerPort);
        if (!debugger.IsListening())
            GTEST_SKIP() << "port " << DebuggerPort << " is taken";
        program.Start();
        ASSERT_TRUE(debugger.WaitConnected(AllowedWait(20s)));
        debugger.Send(CMD_START, 4);
        ASSERT_TRUE(program.WaitForOutput("frames are running"));
        c.leave(debugger);
        EXPECT_THAT(program.WaitForExit(), Optional(0));
        const std::string output = program.Output();
        if (HasFailure())
            std::cerr << "Program output:\n" << output << "\n";
        EXPECT_THAT(output, HasSubstr(c.line));
        EXPECT_EQ(output.find(c.line), output.rfind(c.line));
        EXPECT_THAT(output, HasSubstr("Cleanup ran"));
        EXPECT_THAT(output, Not(HasSubstr("Panic error")));
        EXPECT_THAT(output, Not(HasSubstr("Crash report")));
    }
}

// Another user's listener on the debugger's port gets no handshake: the game
// says so in one line and runs without the debugger.
TEST_F(ProgramTest, DebuggerPortOfAnotherUserIsNotTrusted)
{
    if (!ForeignListener::CanChangeUser())
        GTEST_SKIP() << "running the listener as another user needs root";
    ForeignListener foreign(DebuggerPort);
    if (!foreign.IsListening())
        GTEST_SKIP() << "port " << DebuggerPort << " is taken";
    std::filesystem::remove(Program().GamePath("DisableLuaDebugger"));
    Program().WriteGameFile(
        "Main.lua", "Print('ran without the debugger')\nZobrel.Application:GetInstance():Terminate()\n");
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    EXPECT_EQ(foreign.ClientSentHandshake(AllowedWait(5s)), std::optional<bool>(false));
    EXPECT_THAT(
        Program().Output(), HasSubstr("belongs to another user; the game runs without the debugger."));
    EXPECT_THAT(Program().Output(), HasSubstr("ran without the debugger"));
}

// With nothing listening, the system may give the game the debugger's port
// as its own, and the connection then meets itself; in a network namespace
// whose one local port is the debugger's, it always does. The game refuses
// it, says so in one line and runs without the debugger.
TEST_F(ProgramTest, AConnectionThatMeetsItselfIsNoDebugger)
{
    if (!VandrilTest::CanMakeNetworkNamespace())
        GTEST_SKIP() << "a network namespace of its own needs root";
    std::filesystem::remove(Program().GamePath("DisableLuaDebugger"));
    Program().WriteGameFile(
        "Main.lua", "Print('ran without the debugger')\nZobrel.Application:GetInstance():Terminate()\n");
    Program().SetOnlyLocalPort(DebuggerPort);
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    EXPECT_THAT(Program().Output(),
        HasSubstr(
            "The debugger at 127.0.0.1:51482 is the game's own socket; the game runs without the debugger."));
    EXPECT_THAT(Program().Output(), HasSubstr("ran without the debugger"));
}

} // namespace
