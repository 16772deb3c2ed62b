#include "ProgramTestFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace {

using testing::HasSubstr;
using testing::Optional;
using VandrilTest::ProgramTest;
using VandrilTest::ReadWholeFile;

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(ProgramTest, EndsWithStatus1WhenTheGameHasNoMainScript)
{
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(1));
    EXPECT_THAT(Program().Output(), HasSubstr("Script \"Main.lua\" not found"));
}

TEST_F(ProgramTest, APatchFileThatIsAFolderIsFatal)
{
    Program().WriteGameFile("Main.lua", "");
    std::filesystem::create_directories(Program().GamePath("Patch.dat"));
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(1));
    EXPECT_THAT(Program().Output(), HasSubstr("Unable to open packed bundle: " + Program().GamePath("Patch.dat")));
}

TEST_F(ProgramTest, ClassListArgumentInAnyCaseAndPositionWritesTheSortedClassList)
{
    for (const std::vector<std::string>& arguments :
         { std::vector<std::string> { "-classlist" }, std::vector<std::string> { "/s", "-ClassList" } }) {
        std::filesystem::remove(Program().GamePath("classes.txt"));
        Program().Start(arguments);
        ASSERT_THAT(Program().WaitForExit(), Optional(0)) << arguments.back();

        const std::string text = ReadWholeFile(Program().GamePath("classes.txt"));
        ASSERT_FALSE(text.empty());
        EXPECT_NE('\n', text.back());
        const std::vector<std::string> names = SplitLines(text);
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
        EXPECT_THAT(names, testing::Contains("Zobrel::Object"));
        EXPECT_THAT(names, testing::Contains("Zobrel::TypedAnimator<Zobrel::Color>"));
    }
}

TEST_F(ProgramTest, ASecondInstanceEndsWithStatus2BeforeWritingTheClassList)
{
    // The guard's lock file names a live process (this test), as a running
    // first instance would.
    const std::string lockFile = Program().HomePath() + "/Vandril-" + getpwuid(getuid())->pw_name;
    std::ofstream(lockFile) << getpid();
    std::filesystem::permissions(lockFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    Program().Start({ "-classlist" });
    EXPECT_THAT(Program().WaitForExit(), Optional(2));
    EXPECT_THAT(Program().Output(), HasSubstr("One instance of application is already running."));
    EXPECT_FALSE(std::filesystem::exists(Program().GamePath("classes.txt")));
}

} // namespace
