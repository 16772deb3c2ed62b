#include "InstanceLock.h"
#include "ProgramTestFixture.h"
#include "tests/support/Waits.h"
#include "tests/Platforms/FmodEx/StalledSoundServer.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/resource.h>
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

// An X display on the loopback interface that takes connections and never
// answers, as a stalled forwarded display or a frozen X server does: the
// system completes each connection, nobody reads from it.
class SilentDisplay {
public:
    SilentDisplay()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        for (number_ = 100; number_ < 400; ++number_) {
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(std::uint16_t(6000 + number_));
            if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
                && ::listen(socket_, 16) == 0)
                return;
        }
        ADD_FAILURE() << "no free display number";
    }
    ~SilentDisplay() { ::close(socket_); }
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;

    std::string Name() const { return "127.0.0.1:" + std::to_string(number_); }

private:
    int socket_ = -1;
    int number_ = 0;
};

// The program gives such a display a deadline and names it; a quit signal
// while it waits ends the start at once, as a finished run.
TEST_F(ProgramTest, ADisplayThatNeverAnswersEndsTheStartNamingIt)
{
    const SilentDisplay display;
    Program().SetEnvironment("DISPLAY", display.Name());
    Program().WriteGameFile("Main.lua", ShortGame);
    RecordStartupMarks(Program());

    Program().Start();
    EXPECT_THAT(Program().WaitForExit(WHOLE_RUN_TIMEOUT), Optional(1));
    EXPECT_THAT(Program().Output(), HasSubstr("DISPLAY=" + display.Name()));

    Program().Start();
    ASSERT_TRUE(Program().WaitForOutput("main "));
    std::this_thread::sleep_for(milliseconds(500));
    Program().SendSignal(SIGTERM);
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
}

// A session bus of the test's own, as a player's desktop has one; the
// accessibility bus is started through it when a program asks for it.
class SessionBus {
public:
    SessionBus()
    {
        if (FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r")) {
            char line[512] = {};
            if (std::fgets(line, sizeof line, daemon))
                address_ = std::string(line, std::strcspn(line, "\n"));
            if (std::fgets(line, sizeof line, daemon))
                pid_ = std::atoi(line);
            pclose(daemon);
        }
        EXPECT_NE("", address_) << "dbus-daemon did not start";
    }
    ~SessionBus()
    {
        if (pid_ > 0)
            ::kill(pid_, SIGTERM);
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    const std::string& Address() const { return address_; }

private:
    std::string address_;
    pid_t pid_ = -1;
};

// Players run the program without NO_AT_BRIDGE, which the test command sets:
// the toolkit's accessibility bridge then talks to the session bus at
// start-up, or, with none, forks a bus launcher (dbus-launch, when it is
// installed). Neither may hold up the start; a fork from a program whose
// own threads already run can (under the sanitizers, it once did).
TEST_F(ProgramTest, StartsWithTheToolkitsAccessibilityBridgeAsOnAPlayersDesktop)
{
    Program().UnsetEnvironment("NO_AT_BRIDGE");
    Program().WriteGameFile("Main.lua", ShortGame);
    {
        SCOPED_TRACE("session bus");
        const SessionBus bus;
        Program().SetEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.Address());
        Program().Start();
        EXPECT_THAT(Program().WaitForExit(WHOLE_RUN_TIMEOUT), Optional(0));
    }
    SCOPED_TRACE("no session bus");
    Program().UnsetEnvironment("DBUS_SESSION_BUS_ADDRESS");
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(WHOLE_RUN_TIMEOUT), Optional(0));
}

// Every core kept busy, as by a parallel build, with the X server behind the
// rest.
class BusyMachine {
public:
    explicit BusyMachine(pid_t server)
    {
        setpriority(PRIO_PROCESS, id_t(server), SERVER_NICENESS);
        for (unsigned core = 0; core < std::max(2u, std::thread::hardware_concurrency()); ++core)
            spinners_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyMachine()
    {
        stop_ = true;
        for (std::thread& spinner : spinners_)
            spinner.join();
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

private:
    static constexpr int SERVER_NICENESS = 5;
    std::atomic<bool> stop_ { false };
    std::vector<std::thread> spinners_;
};

// A server that starts afresh when its last client leaves (xvfb-run's) refuses
// connections while it does, the longer the busier the machine. The toolkit
// opens its connection once and gives up when refused, so no connection of
// the program's own may close before the toolkit has its one.
TEST(ProgramOnABusyMachineTest, EveryStartReachesTheScriptOnAServerThatResetsWhenLeftAlone)
{
    const VandrilTest::XvfbServer server("1280x1024x24", {}, VandrilTest::XvfbServer::Reset::WhenTheLastClientLeaves);
    VandrilTest::ProgramDriver program(server);
    program.WriteGameFile("Main.lua", "Print('script reached')\n" + std::string(ShortGame));
    const BusyMachine busy(server.Pid());
    // Half of them were refused before; a slower build starts fewer.
    constexpr int STARTS = std::max(4, 12 / VandrilTest::WAIT_SCALE);
    int reached = 0;
    for (int start = 0; start < STARTS; ++start) {
        program.Start();
        const std::optional<int> status = program.WaitForExit(WHOLE_RUN_TIMEOUT);
        if (status == 0 && program.Output().find("script reached") != std::string::npos)
            ++reached;
        else
            ADD_FAILURE() << "start " << start << " ended with status " << status.value_or(-1) << ":\n"
                          << program.Output();
    }
    EXPECT_EQ(STARTS, reached);
}

// The toolkit grabs the server as it starts, and a busy machine can hold a
// thread of the program's own back until that moment: a connection that
// thread opens then waits on the grabbed server, with Xlib's global lock,
// which the toolkit needs before it lets its grab go. The preloaded driver
// brings that timing about in every run.
TEST_F(ProgramTest, ReachesTheScriptWhenItsOtherThreadsMeetTheToolkitsServerGrab)
{
    Program().SetEnvironment("LD_PRELOAD", VANDRIL_SERVER_GRAB_DRIVER);
    // The sanitizers' run-time would insist on coming first.
    Program().SetEnvironment("ASAN_OPTIONS", "verify_asan_link_order=0");
    Program().WriteGameFile("Main.lua", "Print('script reached')\n" + std::string(ShortGame));
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(WHOLE_RUN_TIMEOUT), Optional(0));
    EXPECT_THAT(Program().Output(), HasSubstr("script reached"));
    EXPECT_THAT(Program().Output(), HasSubstr("server grabbed by the main thread"));
}

// An X server that goes away while the program connects to it, before the
// toolkit does, ends the run with status 1 and says so, never holds it.
TEST(ProgramOnALostDisplayTest, AServerThatGoesAwayAsTheProgramConnectsEndsTheRun)
{
    const struct {
        const char* connection;
        int number;
    } connections[] = { { "the display check's", 1 }, { "the OpenGL probe's", 2 } };
    for (const auto& [connection, number] : connections) {
        SCOPED_TRACE(connection);
        // The test keeps no connection of its own to the server it kills.
        const VandrilTest::XvfbServer server(
            "1280x1024x24", {}, VandrilTest::XvfbServer::Reset::WhenTheLastClientLeaves);
        VandrilTest::ProgramDriver program(server);
        program.SetEnvironment("LD_PRELOAD", VANDRIL_SERVER_LOSS_DRIVER);
        program.SetEnvironment("ASAN_OPTIONS", "verify_asan_link_order=0");
        program.SetEnvironment("VANDRIL_TEST_SERVER_PID", std::to_string(server.Pid()));
        program.SetEnvironment("VANDRIL_TEST_LOSE_SERVER_AT", std::to_string(number));
        program.WriteGameFile("Main.lua", ShortGame);
        program.Start();
        EXPECT_THAT(program.WaitForExit(WHOLE_RUN_TIMEOUT), Optional(1)) << program.Output();
        EXPECT_THAT(program.Output(), HasSubstr("killing the X server after connection " + std::to_string(number)));
        EXPECT_THAT(program.Output(),
            HasSubstr("Lost the connection to the display DISPLAY=" + server.DisplayName() + " (its X server went away)\n"));
    }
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
