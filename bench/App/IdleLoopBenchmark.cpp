// The CPU time the main thread of Vandril spends while an empty game idles
// in its frame loop: waits for the first frame, lets the loop settle, then
// reads the thread's time on a CPU from /proc over a few seconds.
// Several runs, the median reported against one core (100 %).
//
// Run under an X server, e.g.
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24" bench/App/IdleLoopBenchmark
#include "TimedLaunch.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using VandrilBench::Median;
using VandrilBench::MonotonicSeconds;
using VandrilBench::PrintFigure;
using VandrilBench::TimedLaunch;

constexpr int Runs = 3;
constexpr auto Settle = std::chrono::seconds(1);
constexpr auto Measured = std::chrono::seconds(4);

constexpr const char* EMPTY_GAME_SCRIPT = "Zobrel.Application:GetInstance():Startup()\n";

// Percent of one core the main thread used while the game idled; nothing
// when the program did not get that far.
std::optional<double> MeasureIdleRun(
    const std::string& vandril, const std::string& game, const std::string& home)
{
    TimedLaunch run(vandril, game, home);
    if (!run.WaitForMark("first-frame", std::chrono::seconds(30)))
        return std::nullopt;
    std::this_thread::sleep_for(Settle);
    const auto before = run.MainThreadCpuMilliseconds();
    const double start = MonotonicSeconds();
    std::this_thread::sleep_for(Measured);
    const auto after = run.MainThreadCpuMilliseconds();
    const double elapsed = MonotonicSeconds() - start;
    if (!before || !after)
        return std::nullopt;
    return (*after - *before) / (elapsed * 1000.0) * 100.0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path programs = std::filesystem::absolute(argv[0]).parent_path();
    const std::string vandril = argc > 1 ? argv[1] : (programs / "../../Program/Vandril").string();

    const std::filesystem::path work
        = std::filesystem::temp_directory_path() / ("vandril-idle-" + std::to_string(getpid()));
    std::filesystem::create_directories(work / "game");
    std::filesystem::create_directories(work / "home");
    std::ofstream(work / "game" / "Main.lua") << EMPTY_GAME_SCRIPT;
    std::ofstream(work / "game" / "DisableLuaDebugger");

    std::vector<double> percents;
    for (int i = 0; i < Runs; ++i) {
        if (auto percent = MeasureIdleRun(vandril, (work / "game").string(), (work / "home").string()))
            percents.push_back(*percent);
    }
    std::filesystem::remove_all(work);
    if (percents.empty()) {
        std::fprintf(stderr, "IdleLoop: no run reached its first frame (%s)\n", vandril.c_str());
        return 1;
    }
    PrintFigure("IdleLoop/OneCore", 100.0, "%", "");
    PrintFigure("IdleLoop/MainThreadCpu", Median(percents), "%", "IdleLoop/OneCore");
    return 0;
}
