#include "ProgramDriver.h"
// Before Xlib's headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "tests/support/Waits.h"

#include "XvfbServer.h"
#include "tests/support/NetworkNamespace.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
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

    // The test's environment without Wayland and the `unset` variables, and
    // with `settings` in place of the variables of the same names; of two
    // settings of one name the later holds.
    std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& settings,
        std::vector<std::string> unset)
    {
        unset.push_back("WAYLAND_DISPLAY");
        const auto isLeftOut = [&](const std::string& name, std::size_t settingsFrom) {
            if (std::find(unset.begin(), unset.end(), name) != unset.end())
                return true;
            for (std::size_t i = settingsFrom; i < settings.size(); ++i)
                if (settings[i].first == name)
                    return true;
            return false;
        };
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (!isLeftOut(text.substr(0, text.find('=')), 0))
                environment.push_back(text);
        }
        for (std::size_t i = 0; i < settings.size(); ++i)
            if (!isLeftOut(settings[i].first, i + 1))
                environment.push_back(settings[i].first + "=" + settings[i].second);
        return environment;
    }

    // How long gdb may take to attach to a run and walk its stacks (a
    // sanitized program has many libraries to read).
    constexpr int STACK_DUMP_TIME_LIMIT_SECONDS = 120;

    // Every thread's stack of the running process `pid`, as gdb shows them,
    // for the test's output: a run that hung once is diagnosable from that
    // one failure.
    void PrintThreadStacks(pid_t pid)
    {
        const std::string command = "timeout " + std::to_string(STACK_DUMP_TIME_LIMIT_SECONDS)
            + " gdb -batch -nx -p " + std::to_string(pid) + " -ex 'thread apply all bt' 2>&1";
        std::string stacks;
        if (FILE* gdb = popen(command.c_str(), "r")) {
            std::array<char, 4096> buffer;
            for (std::size_t read; (read = std::fread(buffer.data(), 1, buffer.size(), gdb)) > 0;)
                stacks.append(buffer.data(), read);
            pclose(gdb);
        }
        std::cerr << "The program (process " << pid << ") is still running; the stacks of its threads:\n"
                  << stacks << std::endl;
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
    // A test that failed while the program still ran may have waited for
    // something that a hung run never printed.
    if (testing::Test::HasFailure() && IsRunning())
        PrintThreadStacks(pid_);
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
    std::vector<std::string> environment = ChildEnvironment(settings, unset_);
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
            PrintThreadStacks(pid_);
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
