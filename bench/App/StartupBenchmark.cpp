// Start-up time, from just before exec to the end of the first presented
// frame, of three programs run in turn: a program that only shows an empty
// OpenGL canvas (the yardstick), Vandril playing an empty game, and Vandril
// playing the demo. Prints the medians as figures (the empty game against
// the canvas, the demo against the empty game), the same for the main
// thread's CPU time up to the first frame, and Vandril's split on stderr.
//
// Run under an X server, e.g.
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24" bench/App/StartupBenchmark
#include "TimedLaunch.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using VandrilBench::EmptyGameFolder;
using VandrilBench::Median;
using VandrilBench::PrintFigure;
using VandrilBench::TimedLaunch;
using VandrilBench::VandrilProgram;

constexpr int RunsPerProgram = 11;
constexpr auto RunTimeout = std::chrono::seconds(30);

struct Subject {
    Subject(
        std::string figureName, std::string referenceName, std::string programPath, std::string gameFolder)
        : figure(std::move(figureName))
        , reference(std::move(referenceName))
        , program(std::move(programPath))
        , folder(std::move(gameFolder))
    {
    }

    std::string figure;
    std::string reference;
    std::string program;
    std::string folder;
    std::vector<std::unique_ptr<TimedLaunch>> runs;
    // The main thread's CPU time up to the first frame, which a loaded
    // machine stretches far less than the time on the clock.
    std::vector<double> cpu;
    int failures = 0;
};

std::vector<double> Spans(const Subject& subject, const char* from, const char* to)
{
    std::vector<double> spans;
    for (const auto& run : subject.runs) {
        if (auto span = run->Span(from, to))
            spans.push_back(*span);
    }
    return spans;
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path programs = std::filesystem::absolute(argv[0]).parent_path();
    const std::string vandril = VandrilProgram(argc, argv);
    const EmptyGameFolder folder;
    const std::string game = folder.Game();

    Subject subjects[] = {
        { "Startup/EmptyCanvas", "", (programs / "EmptyCanvasProgram").string(), game },
        { "Startup/EmptyGame", "Startup/EmptyCanvas", vandril, game },
        { "Startup/Demo", "Startup/EmptyGame", vandril, VANDRIL_DEMO_FOLDER },
    };
    // Alternating the programs spreads the machine's changing load evenly.
    for (int i = 0; i < RunsPerProgram; ++i) {
        for (Subject& subject : subjects) {
            auto run = std::make_unique<TimedLaunch>(subject.program, subject.folder, folder.Home());
            const bool presented = run->WaitForMark("first-frame", RunTimeout);
            const std::optional<double> cpu = run->MainThreadCpuMilliseconds();
            run->Stop();
            // The canvas ends by itself right after its first frame, so its
            // thread may be gone before it is read; the run still counts.
            if (presented && cpu)
                subject.cpu.push_back(*cpu);
            if (presented)
                subject.runs.push_back(std::move(run));
            else
                ++subject.failures;
        }
    }

    bool complete = true;
    for (const Subject& subject : subjects) {
        if (subject.runs.empty()) {
            std::fprintf(stderr, "%s: no run presented a frame (%s)\n", subject.figure.c_str(),
                subject.program.c_str());
            complete = false;
            continue;
        }
        PrintFigure(subject.figure, Median(Spans(subject, "exec", "first-frame")), "ms", subject.reference);
        if (!subject.cpu.empty())
            PrintFigure(subject.figure + " main-thread CPU", Median(subject.cpu), "ms",
                subject.reference.empty() ? "" : subject.reference + " main-thread CPU");
        if (subject.failures)
            std::fprintf(stderr, "%s: %d of %d runs presented no frame\n", subject.figure.c_str(),
                subject.failures, RunsPerProgram);
        if (subject.program == vandril)
            std::fprintf(stderr,
                "%s split (medians, ms): start-up %.1f, singletons %.1f, Main.lua %.1f, first frame %.1f\n",
                subject.figure.c_str(), Median(Spans(subject, "exec", "main")),
                Median(Spans(subject, "main", "singletons")), Median(Spans(subject, "singletons", "script")),
                Median(Spans(subject, "script", "first-frame")));
    }
    return complete ? 0 : 1;
}
