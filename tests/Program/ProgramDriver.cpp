#include "ProgramDriver.h"
#include "tests/support/Waits.h"

#include "XvfbServer.h"
#include "tests/support/NetworkNamespace.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace VandrilTest {

namespace {

    constexpr milliseconds POLL_INTERVAL { 20 };

    std::string ReadIfPresent(const std::string& path)
    {
        return std::filesystem::exists(path) ? ReadWholeFile(path) : std::string();
    }

    // The test's environment without Wayland and with `settings` in place of
    // the variables of the same names; of two settings of one name, the later
    // counts.
    std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& settings)
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            bool replaced = name == "WAYLAND_DISPLAY";
            for (const auto& setting : settings)
                replaced = replaced || setting.first == name;
            if (!replaced)
                environment.push_back(text);
        }
        for (auto setting = settings.begin(); setting != settings.end(); ++setting) {
            const auto isSetAgain = [&setting](const auto& later) { return later.first == setting->first; };
            if (std::none_of(std::next(setting), settings.end(), isSetAgain))
                environment.push_back(setting->first + "=" + setting->second);
        }
        return environment;
    }

} // namespace

ProgramDriver::ProgramDriver(const XvfbServer& server)
    : server_(server)
{
    root_.WriteFile("game/DisableLuaDebugger", "");
    for (const char* folder : { "home/.local/share", "home/.config", "home/.cache", "logs" })
        std::filesystem::create_directories(root_ / folder);
}

ProgramDriver::~ProgramDriver()
{
    Kill();
}

std::string ProgramDriver::DefaultProgram()
{
    return VANDRIL_PROGRAM;
}

void ProgramDriver::WriteGameFile(const std::string& relative, const std::string& bytes) const
{
    root_.WriteFile("game/" + relative, bytes);
}

std::string ProgramDriver::GamePath(const std::string& relative) const
{
    return root_ / ("game/" + relative);
}

std::string ProgramDriver::HomePath() const
{
    return root_ / "home";
}

void ProgramDriver::Start(const std::vector<std::string>& arguments, const std::string& program)
{
    if (pid_ > 0)
        throw std::logic_error("the program is already running");
    exitStatus_.reset();
    endingSignal_.reset();
    const std::string home = HomePath();
    std::vector<std::pair<std::string, std::string>> settings {
        { "HOME", home },
        { "XDG_DATA_HOME", home + "/.local/share" },
        { "XDG_CONFIG_HOME", home + "/.config" },
        { "XDG_CACHE_HOME", home + "/.cache" },
        { "DISPLAY", server_.DisplayName() },
        { "VANDRIL_DEBUG_OUTPUT", debugOutputToStderr_ ? std::string("stderr") : root_ / "logs/debug.txt" },
        { "LIBGL_ALWAYS_SOFTWARE", "1" },
        // Crash reports of fatal runs stay with the run.
        { "TMPDIR", root_ / "logs" },
        // Without a session bus the toolkit's accessibility bridge forks a
        // bus launcher from the threaded program; under the sanitizers that
        // child can deadlock in the allocator and hold the start-up for ever.
        { "NO_AT_BRIDGE", "1" },
    };
    settings.emplace_back("VANDRIL_NONINTERACTIVE", interactive_ ? "" : "1");
    settings.insert(settings.end(), environment_.begin(), environment_.end());
    // Everything the child needs is made before the fork: a test program may
    // have threads, and the child must not allocate.
    std::vector<std::string> environment = ChildEnvironment(settings);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argumentCopies { program };
    argumentCopies.insert(argumentCopies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argumentCopies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string output = root_ / "logs/output.txt";
    // Each run's output starts empty before the run begins, so that a run is
    // judged by its own, also by a wait that follows Start at once.
    std::filesystem::remove(output);
    std::filesystem::remove(root_ / "logs/debug.txt");
    const std::string game = root_ / "game";

    pid_ = fork();
    if (pid_ != 0)
        return;
    // A test killed by its timeout takes its program with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    for (const auto& [resource, value] : resourceLimits_) {
        const rlimit limit { value, value };
        if (setrlimit(static_cast<__rlimit_resource_t>(resource), &limit) != 0)
            _exit(127);
    }
    if (onlyLocalPort_ && !IsolateWithOnlyLocalPort(*onlyLocalPort_))
        _exit(127);
    for (int signal : ignoredSignals_)
        std::signal(signal, SIG_IGN);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0 || chdir(game.c_str()) != 0)
        _exit(127);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
}

void ProgramDriver::SetAddressSpaceLimit(std::uint64_t bytes)
{
    SetResourceLimit(RLIMIT_AS, bytes);
}

std::string ProgramDriver::Output() const
{
    return ReadIfPresent(root_ / "logs/output.txt") + ReadIfPresent(root_ / "logs/debug.txt");
}

bool ProgramDriver::WaitForOutput(const std::string& text, milliseconds timeout)
{
    const VandrilTest::WaitDeadline deadline(timeout);
    for (;;) {
        if (Output().find(text) != std::string::npos)
            return true;
        if (deadline.Passed())
            return false;
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
}

std::optional<int> ProgramDriver::WaitForExit(milliseconds timeout)
{
    const VandrilTest::WaitDeadline deadline(timeout);
    while (pid_ > 0) {
        if (Reap())
            break;
        if (deadline.Passed()) {
            Kill();
            break;
        }
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    return exitStatus_;
}

bool ProgramDriver::IsRunning()
{
    return pid_ > 0 && !Reap();
}

void ProgramDriver::SendSignal(int signal) const
{
    if (pid_ > 0)
        kill(pid_, signal);
}

bool ProgramDriver::Reap()
{
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_)
        return false;
    pid_ = -1;
    if (WIFEXITED(status))
        exitStatus_ = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        endingSignal_ = WTERMSIG(status);
    return true;
}

void ProgramDriver::Kill()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

} // namespace VandrilTest
