// The CPU time the main thread of Vandril spends while an empty game idles
// in its frame loop: waits for the first frame, lets the loop settle, then
// reads the thread's time on a CPU from /proc over a few seconds.
// Several runs, the median reported against one core (100 %).
//
// Run under an X server, e.g.
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24" bench/App/IdleLoopBenchmark
#include "TimedLaunch.h"

#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using VandrilBench::EmptyGameFolder;
using VandrilBench::Median;
using VandrilBench::MonotonicSeconds;
using VandrilBench::PrintFigure;
using VandrilBench::TimedLaunch;
using VandrilBench::VandrilProgram;

constexpr int Runs = 3;
constexpr auto Settle = std::chrono::seconds(1);
constexpr auto Measured = std::chrono::seconds(4);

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
    const std::string vandril = VandrilProgram(argc, argv);
    std::vector<double> percents;
    {
        const EmptyGameFolder folder;
        for (int i = 0; i < Runs; ++i) {
            if (auto percent = MeasureIdleRun(vandril, folder.Game(), folder.Home()))
                percents.push_back(*percent);
        }
    }
    if (percents.empty()) {
        std::fprintf(stderr, "IdleLoop: no run reached its first frame (%s)\n", vandril.c_str());
        return 1;
    }
    PrintFigure("IdleLoop/OneCore", 100.0, "%", "");
    PrintFigure("IdleLoop/MainThreadCpu", Median(percents), "%", "IdleLoop/OneCore");
    return 0;
}
