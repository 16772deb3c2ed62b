#include "ProgramTestFixture.h"

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;
using VandrilTest::milliseconds;
using VandrilTest::ProgramTest;

// A run that does not end within its wait leaves the stacks of its threads
// in the test's output, so that a hang seen once can be diagnosed.
TEST_F(ProgramTest, ARunThatOutlivesItsWaitHasItsStacksPrinted)
{
    Program().WriteGameFile("Main.lua", "Print('spinning')\nwhile true do end\n");
    Program().Start();
    ASSERT_TRUE(Program().WaitForOutput("spinning"));
    testing::internal::CaptureStderr();
    const std::optional<int> status = Program().WaitForExit(milliseconds(500));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::nullopt, status);
    EXPECT_THAT(printed, HasSubstr("Thread 1 "));
    EXPECT_THAT(printed, HasSubstr(" in main("));
}

} // namespace
