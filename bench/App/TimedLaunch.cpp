/*
 * Starts a program in a child process and collects the named time marks it writes back over a
 * pipe, plus a few helpers for the benchmark programs: a median, a figure line on stdout, a
 * temporary game folder and the path of the Vandril binary. The constructor forks and execs with
 * output silenced, HOME and the XDG folders under a given home, and the pipe's write end named in
 * VANDRIL_FIRST_FRAME_FD; the child writes an "exec" mark just before exec. WaitForMark parses
 * "name seconds" lines into the timeline until the wanted name appears or time runs out, and Span
 * subtracts two marks. MainThreadCpuMilliseconds must be read before Stop, which kills and reaps
 * the child and is also run by the destructor.
 */
#include "TimedLaunch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace VandrilBench {

double MonotonicSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The vector is taken by value so sorting leaves the caller's copy alone; empty gives 0, and an
// even count averages the two middle values, e.g. {3, 1, 2, 10} sorts to 1, 2, 3, 10 and gives (2
// + 3) / 2 = 2.5.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void PrintFigure(const std::string& name, double value, const char* unit, const std::string& reference)
{
    // One tab-separated line per figure; the flush makes each line appear as soon as it is
    // printed, even when stdout is a pipe.
    std::printf("figure\t%s\t%.3f\t%s\t%s\n", name.c_str(), value, unit, reference.c_str());
    std::fflush(stdout);
}

// The process id in the folder name keeps two benchmark processes from sharing a folder; the game
// is a Main.lua that only starts the application.
EmptyGameFolder::EmptyGameFolder()
    : root_(std::filesystem::temp_directory_path() / ("vandril-bench-" + std::to_string(getpid())))
{
    std::filesystem::create_directories(root_ / "game");
    std::filesystem::create_directories(root_ / "home");
    std::ofstream(root_ / "game" / "Main.lua") << "Zobrel.Application:GetInstance():Startup()\n";
    std::ofstream(root_ / "game" / "DisableLuaDebugger");
}

EmptyGameFolder::~EmptyGameFolder()
{
    std::error_code ignored;
    // The error_code overload keeps removal failures from throwing out of a destructor.
    std::filesystem::remove_all(root_, ignored);
}

std::string VandrilProgram(int argc, char** argv)
{
    if (argc > 1)
        return argv[1];
    // An explicit path as the first argument wins; otherwise the binary is looked for relative to
    // this program's own location.
    return (std::filesystem::absolute(argv[0]).parent_path() / "../../Program/Vandril").string();
}

namespace {

// In the child between fork and exec: only async-signal-safe calls and
// environment changes of its own copy.
[[noreturn]] void ExecTimed(
    const std::string& program, const std::string& folder, const std::string& home, int marks)
{
    if (chdir(folder.c_str()) != 0)
        _exit(127);
    const std::string descriptor = std::to_string(marks);
    setenv("VANDRIL_FIRST_FRAME_FD", descriptor.c_str(), 1);
    setenv("VANDRIL_NONINTERACTIVE", "1", 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[64];
    // The mark uses CLOCK_MONOTONIC, the same clock as MonotonicSeconds, in the "name seconds"
    // form that ReadMarks parses.
    const int length
        = std::snprintf(line, sizeof line, "exec %lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
    if (write(marks, line, std::size_t(length)) != length)
        _exit(127);
    // Exit status 127 marks a failed chdir, mark write or exec alike.
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

} // namespace

TimedLaunch::TimedLaunch(const std::string& program, const std::string& folder, const std::string& home)
{
    int ends[2];
    // O_CLOEXEC on both ends keeps them out of any other program; on failure no child is started.
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        close(ends[0]);
        // The write end is the one descriptor the program inherits.
        fcntl(ends[1], F_SETFD, 0);
        ExecTimed(program, folder, home, ends[1]);
    }
    // The parent drops its write end so that read returns 0 once the child and all its descendants
    // have closed theirs.
    close(ends[1]);
    marks_ = ends[0];
    // A failed fork leaves marks_ at -1, which makes WaitForMark fail at once.
    if (pid_ < 0) {
        close(marks_);
        marks_ = -1;
    }
}

TimedLaunch::~TimedLaunch()
{
    Stop();
    if (marks_ >= 0)
        close(marks_);
}

// True means keep waiting (timeout, interrupted poll, or data read); false means a poll error or
// end of file. A line split across reads stays in pending_, e.g. "exec 12.5\nfirst-fr" records
// exec as 12.5 and keeps "first-fr" until its newline arrives.
bool TimedLaunch::ReadMarks(int timeoutMilliseconds)
{
    pollfd entry { marks_, POLLIN, 0 };
    const int ready = poll(&entry, 1, timeoutMilliseconds);
    if (ready <= 0)
        return ready == 0 || errno == EINTR;
    char buffer[512];
    const ssize_t count = read(marks_, buffer, sizeof buffer);
    if (count <= 0)
        return false; // every writer is gone: the program ended
    pending_.append(buffer, std::size_t(count));
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1)) {
        std::istringstream line(pending_.substr(0, end));
        std::string name;
        double seconds = 0;
        // Lines that do not parse as a name and a number are dropped; a repeated name overwrites
        // the earlier time.
        if (line >> name >> seconds)
            timeline_[name] = seconds;
    }
    return true;
}

bool TimedLaunch::WaitForMark(const std::string& name, std::chrono::seconds timeout)
{
    if (marks_ < 0)
        return false;
    const double deadline = MonotonicSeconds() + double(timeout.count());
    while (!timeline_.count(name)) {
        const double left = deadline - MonotonicSeconds();
        // The added millisecond stops a remainder under 1 ms from truncating to a zero poll
        // timeout; on failure the result still counts a mark that arrived in the last read.
        if (left <= 0 || !ReadMarks(int(left * 1000) + 1))
            return timeline_.count(name) > 0;
    }
    return true;
}

std::optional<double> TimedLaunch::Span(const std::string& from, const std::string& to) const
{
    if (!timeline_.count(from) || !timeline_.count(to))
        return std::nullopt;
    // Marks are in seconds and spans in milliseconds, e.g. exec at 10.200 and first-frame at
    // 10.650 give 450.
    return (timeline_.at(to) - timeline_.at(from)) * 1000.0;
}

std::optional<double> TimedLaunch::MainThreadCpuMilliseconds() const
{
    // The first field of schedstat is the time on a CPU in nanoseconds.
    std::ifstream file("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/schedstat");
    unsigned long long nanoseconds = 0;
    // After Stop pid_ is -1, so the figure is only available while the child has not been stopped.
    if (pid_ <= 0 || !(file >> nanoseconds))
        return std::nullopt;
    return double(nanoseconds) / 1e6;
}

void TimedLaunch::Stop()
{
    // Stop is idempotent: pid_ is cleared after the SIGKILL and waitpid reap the child.
    if (pid_ <= 0)
        return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

} // namespace VandrilBench
