#include "ProgramTestFixture.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testing::Optional;
using VandrilTest::ProgramTest;

// Without a debugger the report goes to the debug output, each line once; an
// error the game caught leaves the profile in step, with no warning.
TEST_F(ProgramTest, TheProfilerReportReachesTheDebugOutputAsWritten)
{
    Program().WriteGameFile("Main.lua", R"(
local function work() local sum = 0 for i = 1, 1000 do sum = sum + i end return sum end
local function fail() error("caught") end
profiler.start()
pcall(fail)
work()
profiler.dump()
Zobrel.Application:GetInstance():Terminate()
)");
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    const std::string rule(90, '-');
    const std::string output = Program().Output();
    EXPECT_THAT(output, HasSubstr("Function Module\n" + rule + "\n"));
    EXPECT_THAT(output, HasSubstr(rule + "\n  Total:  "));
    EXPECT_THAT(output, Not(HasSubstr("WARNING")));
}

} // namespace
