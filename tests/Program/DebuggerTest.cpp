#include "tests/ScriptDebugger/FakeDebugger.h"

#include "ProgramTestFixture.h"

#include <filesystem>

// Xlib's macro would turn the protocol's Bool encoder into a type name.
#undef Bool

namespace {

using namespace Kelvash::Testing;
using testing::HasSubstr;
using VandrilTest::ProgramTest;

constexpr std::uint16_t DebuggerPort = 51482;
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
    ASSERT_TRUE(debugger.WaitConnected(20s));
    debugger.Send(CMD_ADD_BREAKPOINT, 2, Wire().Str("@Main.lua").Int(1));
    debugger.Send(CMD_START, 4);

    auto paused = debugger.NextOfType(CMD_PAUSED, 20s);
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->body, Wire().Bool(true).Bytes());
    auto stopped = debugger.NextOfType(CMD_STOPPED);
    ASSERT_TRUE(stopped);
    WireReader notice(stopped->body);
    EXPECT_EQ(notice.Str(), "@Main.lua");
    EXPECT_EQ(notice.Int(), 2);
    EXPECT_FALSE(Program().WaitForOutput("continued", 300ms));

    debugger.Send(REPLY_EMPTY_A, stopped->id);
    debugger.Send(CMD_CONTINUE, 6);
    EXPECT_TRUE(Program().WaitForOutput("continued 2"));
}

} // namespace
