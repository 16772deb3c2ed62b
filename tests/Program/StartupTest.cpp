#include "InstanceLock.h"
#include "ProgramTestFixture.h"
#include "tests/Platforms/FmodEx/StalledSoundServer.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using testing::HasSubstr;
using testing::Optional;
using VandrilTest::milliseconds;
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
    EXPECT_THAT(
        Program().Output(), HasSubstr("Unable to open packed bundle: " + Program().GamePath("Patch.dat")));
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

// The guard's lock file names a live process (this test), as a running first
// instance would.
void PretendAnotherInstanceRuns(const VandrilTest::ProgramDriver& program)
{
    VandrilTest::WriteInstanceLock(program, getpid());
}

TEST_F(ProgramTest, ASecondInstanceEndsWithStatus2BeforeWritingTheClassList)
{
    PretendAnotherInstanceRuns(Program());

    Program().Start({ "-classlist" });
    EXPECT_THAT(Program().WaitForExit(), Optional(2));
    EXPECT_THAT(Program().Output(), HasSubstr("One instance of application is already running."));
    EXPECT_FALSE(std::filesystem::exists(Program().GamePath("classes.txt")));
}

// A whole run, start-up to exit, of a sanitized program on a loaded machine.
constexpr milliseconds WHOLE_RUN_TIMEOUT { 90'000 };

// The start-up timeline's marks ("main <seconds>", "first-frame <seconds>")
// go to the program's output.
void RecordStartupMarks(VandrilTest::ProgramDriver& program)
{
    program.SetEnvironment("VANDRIL_FIRST_FRAME_FD", "1");
}

// A game that reports whether it has sound and ends after a few frames.
constexpr const char* ShortGame = R"(
local application = Zobrel.Application:GetInstance()
local updates = 0
listener = Zobrel.Lua__ApplicationListener:new_local()
listener:tolua__set_instance({
    OnUpdate = function(self)
        updates = updates + 1
        if updates == 30 then
            Print('Sound output: ' .. tostring(Zobrel.SoundSystem:GetInstance():IsOutputEnabled()))
            application:Terminate()
        end
    end,
})
application:SetListener(listener)
application:Startup()
)";

// Where the audio device cannot be had in time, the game plays without sound
// and every run ends by itself: the class list takes the device as the game
// does, a second instance never takes it. `atFirstFrame` checks the game's
// run at its first frame.
void ExpectEveryRunWithoutSound(
    VandrilTest::ProgramDriver& program, const std::function<void()>& atFirstFrame = [] {})
{
    RecordStartupMarks(program);
    program.WriteGameFile("Main.lua", ShortGame);

    program.Start();
    ASSERT_TRUE(program.WaitForOutput("first-frame ", WHOLE_RUN_TIMEOUT));
    atFirstFrame();
    EXPECT_THAT(program.WaitForExit(WHOLE_RUN_TIMEOUT), Optional(0));
    EXPECT_THAT(program.Output(), HasSubstr("Sound output: false"));

    program.Start({ "-classlist" });
    EXPECT_THAT(program.WaitForExit(WHOLE_RUN_TIMEOUT), Optional(0)) << program.Output();
    PretendAnotherInstanceRuns(program);
    program.Start();
    EXPECT_THAT(program.WaitForExit(WHOLE_RUN_TIMEOUT), Optional(2))
        << "ending signal " << program.EndingSignal().value_or(0);
}

TEST_F(ProgramTest, AnAudioDeviceWhoseOpeningNeverReturnsLeavesEveryRunWithoutSoundInsteadOfHanging)
{
    // The sound library's own configuration names a FIFO that nobody reads
    // as its only device: opening it blocks for ever.
    const std::string fifo = Program().HomePath() + "/dsp";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600)) << std::strerror(errno);
    const std::string configuration = Program().HomePath() + "/alsoft.conf";
    std::ofstream(configuration) << "[general]\ndrivers=oss\n[oss]\ndevice=" << fifo << "\n";
    Program().SetEnvironment("ALSOFT_CONF", configuration);
    ExpectEveryRunWithoutSound(Program());
}

TEST_F(ProgramTest, ASoundServerThatNeverAnswersLeavesEveryRunWithoutSoundInsteadOfHanging)
{
    // The sound library's only driver is the client of a server that takes
    // the connection and never answers: the library's own set-up waits on
    // it, and any other call into the library waits on that, until the
    // client gives up on the server (after about half a minute).
    VandrilTest::StalledSoundServer server;
    for (const auto& [name, value] : server.ClientEnvironment())
        Program().SetEnvironment(name, value);
    ExpectEveryRunWithoutSound(Program(), [&server] {
        // The game came while the library still waited on the server.
        EXPECT_GT(server.AcceptedConnections(), 0);
        EXPECT_FALSE(server.AClientHungUp());
    });
}

// A game that runs until it is closed.
constexpr const char* GameEndingOnClose = R"(
local application = Zobrel.Application:GetInstance()
listener = Zobrel.Lua__ApplicationListener:new_local()
listener:tolua__set_instance({
    OnClose = function(self) application:Terminate() end,
})
application:SetListener(listener)
application:Startup()
)";

// One run per moment of the signal takes long under the sanitizers, so each
// signal is a test of its own.
class QuitSignalWhileStartingTest : public ProgramTest, public testing::WithParamInterface<int> { };

TEST_P(QuitSignalWhileStartingTest, EndsTheProgramCleanly)
{
    Program().WriteGameFile("Main.lua", GameEndingOnClose);
    RecordStartupMarks(Program());
    for (const milliseconds afterLaunch : { milliseconds(50), milliseconds(300), milliseconds(1'000) }) {
        SCOPED_TRACE(std::to_string(afterLaunch.count()) + " ms after launch");
        const auto launch = std::chrono::steady_clock::now();
        Program().Start();
        // Not before the program's first line: a loaded machine may take long
        // to load the program at all.
        ASSERT_TRUE(Program().WaitForOutput("main "));
        std::this_thread::sleep_until(launch + afterLaunch);
        Program().SendSignal(GetParam());
        EXPECT_THAT(Program().WaitForExit(WHOLE_RUN_TIMEOUT), Optional(0))
            << "ending signal " << Program().EndingSignal().value_or(0);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalWhileStartingTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
    [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
