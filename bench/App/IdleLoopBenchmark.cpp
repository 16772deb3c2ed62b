// The CPU time the main thread of Vandril spends while an empty game idles
// in its frame loop: waits for the first frame, lets the loop settle, then
// reads the thread's time on a CPU from /proc over a few seconds.
// Several runs, the median reported against one core (100 %). Then the
// updates a game gets in a second of its time, against the frame timer's
// rate (100 a second): how near a machine comes to that rate.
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

// A game that counts its updates over three seconds of its time, saves
// the rate and ends.
constexpr const char* CountingGame = R"(
local application = Zobrel.Application:GetInstance()
local updates, elapsed = 0, 0
listener = Zobrel.Lua__ApplicationListener:new_local()
listener:tolua__set_instance({
    OnUpdate = function(self, milliseconds)
        updates = updates + 1
        elapsed = elapsed + milliseconds
        if elapsed >= 3000 and updates > 0 then
            Zobrel.SaveStringToFile('Updates.txt', tostring(updates * 1000 / elapsed))
            updates = -1000000
            application:Terminate()
        end
    end,
})
application:SetListener(listener)
application:Startup()
)";

// Updates in a second of game time; nothing when the game saved no rate.
std::optional<double> MeasureUpdateRate(const std::string& vandril, const EmptyGameFolder& folder)
{
    const std::filesystem::path saved = std::filesystem::path(folder.Game()) / "Updates.txt";
    std::ofstream(std::filesystem::path(folder.Game()) / "Main.lua") << CountingGame;
    std::filesystem::remove(saved);
    TimedLaunch run(vandril, folder.Game(), folder.Home());
    for (int wait = 0; wait < 300 && !std::filesystem::exists(saved); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    double rate = 0;
    if (!(std::ifstream(saved) >> rate))
        return std::nullopt;
    return rate;
}

// The figures of every run that gave one, each in an empty game folder of
// its own that `measure` may fill.
template <typename Measure> std::vector<double> MeasureRuns(Measure measure)
{
    std::vector<double> figures;
    const EmptyGameFolder folder;
    for (int i = 0; i < Runs; ++i) {
        if (std::optional<double> figure = measure(folder))
            figures.push_back(*figure);
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string vandril = VandrilProgram(argc, argv);
    const std::vector<double> percents = MeasureRuns(
        [&](const EmptyGameFolder& folder) { return MeasureIdleRun(vandril, folder.Game(), folder.Home()); });
    if (percents.empty()) {
        std::fprintf(stderr, "IdleLoop: no run reached its first frame (%s)\n", vandril.c_str());
        return 1;
    }
    PrintFigure("IdleLoop/OneCore", 100.0, "%", "");
    PrintFigure("IdleLoop/MainThreadCpu", Median(percents), "%", "IdleLoop/OneCore");

    const std::vector<double> rates
        = MeasureRuns([&](const EmptyGameFolder& folder) { return MeasureUpdateRate(vandril, folder); });
    if (rates.empty()) {
        std::fprintf(stderr, "IdleLoop: no run saved its update rate (%s)\n", vandril.c_str());
        return 1;
    }
    PrintFigure("IdleLoop/FrameTimerRate", 100.0, "/s", "");
    PrintFigure("IdleLoop/UpdatesPerSecond", Median(rates), "/s", "IdleLoop/FrameTimerRate");
    return 0;
}
