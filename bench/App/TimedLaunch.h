#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace VandrilBench {

// Seconds of CLOCK_MONOTONIC, the clock of the program's start-up marks.
double MonotonicSeconds();
// The middle value (the mean of the two middle ones for an even count); 0
// for none.
double Median(std::vector<double> values);
// Prints one figure line for tools/bench: an empty reference makes the
// figure a yardstick.
void PrintFigure(const std::string& name, double value, const char* unit, const std::string& reference);

// A temporary folder holding an empty game (a "Main.lua" that only opens
// the window, without the remote debugger) and a HOME for the runs; removed
// with the object.
class EmptyGameFolder {
public:
    EmptyGameFolder();
    ~EmptyGameFolder();
    EmptyGameFolder(const EmptyGameFolder&) = delete;
    EmptyGameFolder& operator=(const EmptyGameFolder&) = delete;

    std::string Game() const { return (root_ / "game").string(); }
    std::string Home() const { return (root_ / "home").string(); }

private:
    std::filesystem::path root_;
};

// The built Vandril beside a benchmark program of bench/App, or the program
// named by its first argument.
std::string VandrilProgram(int argc, char** argv);

// One run of a program that writes its start-up marks ("<name> <seconds>")
// to the descriptor named by VANDRIL_FIRST_FRAME_FD: started in `folder`
// with its own HOME, non-interactive, its output discarded. The mark "exec"
// is taken just before exec. A run still going when this goes is killed.
class TimedLaunch {
public:
    TimedLaunch(const std::string& program, const std::string& folder, const std::string& home);
    ~TimedLaunch();
    TimedLaunch(const TimedLaunch&) = delete;
    TimedLaunch& operator=(const TimedLaunch&) = delete;

    // Reads marks until `name` arrives; false when the program ended or the
    // time ran out first.
    bool WaitForMark(const std::string& name, std::chrono::seconds timeout);
    // Milliseconds between two marks; nothing when either is missing.
    std::optional<double> Span(const std::string& from, const std::string& to) const;
    pid_t Pid() const { return pid_; }
    // CPU time the program's main thread has used so far, in milliseconds;
    // nothing once it has ended.
    std::optional<double> MainThreadCpuMilliseconds() const;
    // Kills the program and waits for it.
    void Stop();

private:
    bool ReadMarks(int timeoutMilliseconds);

    pid_t pid_ = -1;
    int marks_ = -1;
    std::string pending_;
    std::map<std::string, double> timeline_;
};

} // namespace VandrilBench
