#include "CrashReportFiles.h"
#include "InstanceLock.h"
#include "ProgramTestFixture.h"
#include "X11Windows.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <vector>
#include <string>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::Optional;
using VandrilTest::milliseconds;
using VandrilTest::ProgramTest;

// A game whose image "Images/Broken.png" is an empty file, loaded on the
// main thread by an image actor or on the texture preloading thread (images
// are named without their extension).
constexpr const char* OpenWindow = R"(
local application = Zobrel.Application:GetInstance()
application:Startup()
)";
constexpr const char* LoadOnTheMainThread = R"(
image = Zobrel.Image:new_local()
image.texturePath = 'Images/Broken'
application.rootScene.actors:Add(image)
)";
constexpr const char* LoadOnThePreloadingThread = R"(
local textures = Zobrel.TextureManager:GetInstance()
textures:LoadPreloadingListFromFile('Preload.txt')
textures:StartPreloading(0)
)";

class CrashReportTest : public ProgramTest {
protected:
    void WriteBrokenImageGame(const char* loading)
    {
        Program().WriteGameFile("Images/Broken.png", "");
        Program().WriteGameFile("Preload.txt", "Images/Broken\n");
        Program().WriteGameFile("Main.lua", std::string(OpenWindow) + loading);
    }

    // The files of the report the run named; fails the test when it named
    // none or the archive is not whole.
    std::map<std::string, std::string> ReportOfTheRun()
    {
        const std::string path = VandrilTest::CrashReportPath(Program().Output());
        EXPECT_NE("", path) << "no report named";
        std::map<std::string, std::string> files = VandrilTest::ReadZipArchive(path);
        EXPECT_FALSE(files.empty()) << "report " << path << " missing or damaged";
        return files;
    }
};

TEST_F(CrashReportTest, AFatalErrorOnThePreloadingThreadIsReportedAsOneOnTheMainThread)
{
    std::string descriptions[2];
    const char* loadings[] = { LoadOnTheMainThread, LoadOnThePreloadingThread };
    for (int i = 0; i < 2; ++i) {
        WriteBrokenImageGame(loadings[i]);
        Program().Start();
        EXPECT_THAT(Program().WaitForExit(), Optional(1)) << loadings[i];
        descriptions[i] = ReportOfTheRun()["Description.txt"];
    }
    EXPECT_THAT(descriptions[0], HasSubstr("Invalid PNG header"));
    EXPECT_EQ(descriptions[0], descriptions[1]);
}

TEST_F(CrashReportTest, APreloadingThreadsFatalErrorShowsTheReportPreviewAndWaitsForIt)
{
    WriteBrokenImageGame(LoadOnThePreloadingThread);
    Program().SetInteractive(true);
    Program().Start();
    const Window preview
        = VandrilTest::WaitForWindow(Server().Connection(), "Debug report \"Vandril\"", milliseconds(60'000));
    ASSERT_NE(0u, preview);
    // The report is on disk before the dialog, and the failed thread waits
    // for the player's answer.
    const std::string report = VandrilTest::CrashReportPath(Program().Output());
    EXPECT_FALSE(VandrilTest::ReadZipArchive(report).empty()) << report;
    EXPECT_TRUE(Program().IsRunning());

    // Closing the dialog declines the report.
    VandrilTest::SendDeleteWindow(Server().Connection(), preview);
    EXPECT_THAT(Program().WaitForExit(), Optional(1));
    EXPECT_FALSE(std::filesystem::exists(report));
}

// A player who quits while the preloading thread writes its report gets the
// whole report: the quit waits for it, then ends the run as the failure does.
TEST_F(CrashReportTest, AQuitSignalWhileAWorkerWritesItsReportWaitsForTheReport)
{
    WriteBrokenImageGame(LoadOnThePreloadingThread);
    Program().Start();
    ASSERT_TRUE(Program().WaitForOutput("Invalid PNG header"));
    Program().SendSignal(SIGTERM);
    EXPECT_THAT(Program().WaitForExit(), Optional(1));
    EXPECT_THAT(ReportOfTheRun()["Description.txt"], HasSubstr("Invalid PNG header"));
}

// The signals are sent from outside, as a crash of the program raises them.
// The main thread, which takes them, spins in the script without allocating:
// a signal that interrupted the allocator would leave no memory for the
// report, which would then give up.
TEST_F(CrashReportTest, AFatalSignalNamesItselfOnStderrWhereverTheDebugOutputGoes)
{
    Program().WriteGameFile(
        "Main.lua", "Print('spinning')\nlocal turns = 0\nwhile true do turns = turns + 1 end\n");
    for (bool debugOutputToStderr : { true, false }) {
        Program().SetDebugOutputToStderr(debugOutputToStderr);
        for (const auto& [signal, name] :
            { std::pair { SIGSEGV, "SIGSEGV" }, { SIGBUS, "SIGBUS" }, { SIGFPE, "SIGFPE" }, { SIGTRAP, "SIGTRAP" } }) {
            SCOPED_TRACE(std::string(name) + (debugOutputToStderr ? ", debug output on stderr" : ""));
            Program().Start();
            ASSERT_TRUE(Program().WaitForOutput("spinning"));
            Program().SendSignal(signal);
            EXPECT_THAT(Program().WaitForExit(), Optional(1));
            EXPECT_THAT(Program().Output(),
                HasSubstr("Unhandled exception has ocurred\nFatal signal: " + std::string(name)));
            EXPECT_EQ("Unhandled exception has ocurred", ReportOfTheRun()["Description.txt"]);
        }
    }
}

// A game that fails at once.
constexpr const char* FailingGame = "error('the game failed')\n";

// Names of crash report files and folders in `folder` (the sound library's
// client may keep a folder of its own there).
std::vector<std::string> ReportsIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find("_dbgrpt-") != std::string::npos)
            names.push_back(entry.path().filename());
    return names;
}

// The report goes to $TMPDIR as the bytes the environment holds, whatever
// the locale makes of them.
TEST_F(CrashReportTest, ANonAsciiTemporaryFolderHoldsTheReportInEveryLocale)
{
    const std::string folder = Program().HomePath() + "/j\xC3\xB6rg-tmp";
    std::filesystem::create_directory(folder);
    Program().SetEnvironment("TMPDIR", folder);
    Program().WriteGameFile("Main.lua", FailingGame);
    for (const char* locale : { "C", "C.UTF-8", "POSIX" }) {
        SCOPED_TRACE(locale);
        Program().SetEnvironment("LC_ALL", locale);
        Program().Start();
        EXPECT_THAT(Program().WaitForExit(), Optional(1));
        EXPECT_EQ(folder, std::filesystem::path(VandrilTest::CrashReportPath(Program().Output())).parent_path());
        EXPECT_THAT(ReportOfTheRun()["Description.txt"], HasSubstr("the game failed"));
    }
}

// A report that cannot be written, for a temporary folder too full for it
// or for want of descriptors, leaves nothing in the folder; one that is
// written is the one the run names. Nor does a lock left by a killed run
// make a run without descriptors to spare take itself for a second instance.
TEST_F(CrashReportTest, AReportThatCannotBeWrittenLeavesNothingBehind)
{
    const std::string folder = Program().HomePath() + "/tmp";
    struct Limit {
        int resource;
        std::uint64_t value;
    };
    std::vector<Limit> limits { { RLIMIT_FSIZE, 2048 } };
    for (std::uint64_t descriptors = 7; descriptors <= 12; ++descriptors)
        limits.push_back({ RLIMIT_NOFILE, descriptors });
    for (const Limit& limit : limits) {
        SCOPED_TRACE((limit.resource == RLIMIT_FSIZE ? "file size " : "descriptors ") + std::to_string(limit.value));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        VandrilTest::ProgramDriver program(Server());
        program.SetEnvironment("TMPDIR", folder);
        program.SetResourceLimit(limit.resource, limit.value);
        program.SetIgnoredSignals({ SIGXFSZ });
        program.WriteGameFile("Main.lua", FailingGame);
        VandrilTest::LeaveAStaleInstanceLock(program);
        program.Start();
        EXPECT_THAT(program.WaitForExit(), Optional(1)) << program.Output();
        EXPECT_THAT(program.Output(), Not(HasSubstr("already running")));
        const std::string report = VandrilTest::CrashReportPath(program.Output());
        // Too few descriptors end the run before the game (the toolkit
        // cannot start), which writes no report.
        if (report.empty()) {
            EXPECT_THAT(ReportsIn(folder), IsEmpty());
        } else {
            EXPECT_THAT(ReportsIn(folder), ElementsAre(std::filesystem::path(report).filename()));
            EXPECT_FALSE(VandrilTest::ReadZipArchive(report).empty());
        }
    }
}

TEST_F(CrashReportTest, RunningOutOfMemoryEndsWithStatus1AndAWholeReport)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitized program reserves more address space for its shadow memory than the limit allows";
#endif
    Program().WriteGameFile("Main.lua", R"(
local hoard, i = {}, 0
while true do
    i = i + 1
    hoard[i] = string.rep('x', 4000000) .. i
end
)");
    Program().SetAddressSpaceLimit(std::uint64_t(3) << 30);
    // With the dialog, as a player meets it: the report must be whole before
    // the dialog is tried, and the run must end with status 1 whether the
    // dialog shows or fails for want of memory.
    Program().SetInteractive(true);
    Program().Start();
    ASSERT_TRUE(Program().WaitForOutput("Crash report: ", milliseconds(120'000)));
    const std::string path = VandrilTest::CrashReportPath(Program().Output());
    const Window preview
        = VandrilTest::WaitForWindow(Server().Connection(), "Debug report \"Vandril\"", milliseconds(30'000));
    const std::map<std::string, std::string> files = VandrilTest::ReadZipArchive(path);
    EXPECT_FALSE(files.empty()) << path;
    EXPECT_THAT(files.count("Description.txt") ? files.at("Description.txt") : "", HasSubstr("not enough memory"));
    // A quit signal while the dialog shows ends the run as the failure
    // would, and keeps the report.
    if (preview)
        Program().SendSignal(SIGTERM);
    EXPECT_THAT(Program().WaitForExit(), Optional(1));
    EXPECT_TRUE(std::filesystem::exists(path));
}

} // namespace
