// Start-up time of Vandril against a program that only shows an empty OpenGL
// canvas: runs each alternately, measures from just before exec to the end of
// the first presented frame, and prints the medians and Vandril's split.
//
// Run by hand under an X server, e.g.
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24" bench/App/StartupBenchmark
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int RunsPerProgram = 15;
constexpr auto RunTimeout = std::chrono::seconds(30);

// The marks a run wrote, by name, in seconds of CLOCK_MONOTONIC.
using Timeline = std::map<std::string, double>;

// A game that starts the application and ends on its second update.
constexpr const char* BENCHMARK_SCRIPT = R"(
local application = Zobrel.Application:GetInstance()
local updates = 0
benchmarkListener = Zobrel.Lua__ApplicationListener:new_local()
benchmarkListener:tolua__set_instance({
    OnUpdate = function(self, milliseconds)
        updates = updates + 1
        if updates == 2 then application:Terminate() end
    end,
})
application:SetListener(benchmarkListener)
application:Startup()
)";

double MonotonicSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

Timeline ParseTimeline(const std::string& text)
{
    Timeline timeline;
    std::istringstream lines(text);
    std::string name;
    double seconds = 0;
    while (lines >> name >> seconds)
        timeline[name] = seconds;
    return timeline;
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[512];
    for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(count));
    return text;
}

// Runs `program` in `folder`; its timeline with "exec" (the moment before
// exec), or nothing when it did not present a frame.
std::optional<Timeline> RunOnce(const std::string& program, const std::string& folder)
{
    int marks[2];
    if (pipe(marks) != 0)
        return std::nullopt;
    const std::string descriptor = std::to_string(marks[1]);
    const pid_t pid = fork();
    if (pid == 0) {
        close(marks[0]);
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        setenv("VANDRIL_FIRST_FRAME_FD", descriptor.c_str(), 1);
        setenv("VANDRIL_NONINTERACTIVE", "1", 1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        char line[64];
        const int length = std::snprintf(line, sizeof line, "exec %lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
        if (write(marks[1], line, std::size_t(length)) != length)
            _exit(127);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(marks[1]);
    // The pipe closes when the program ends; a program that hangs is killed.
    std::thread watchdog([pid] {
        const double deadline = MonotonicSeconds() + double(RunTimeout.count());
        while (MonotonicSeconds() < deadline) {
            if (kill(pid, 0) != 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
    });
    const Timeline timeline = ParseTimeline(ReadAll(marks[0]));
    close(marks[0]);
    waitpid(pid, nullptr, 0);
    watchdog.join();
    if (!timeline.count("exec") || !timeline.count("first-frame"))
        return std::nullopt;
    return timeline;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Milliseconds between two marks of each run.
std::vector<double> Spans(const std::vector<Timeline>& runs, const char* from, const char* to)
{
    std::vector<double> spans;
    for (const Timeline& run : runs) {
        if (run.count(from) && run.count(to))
            spans.push_back((run.at(to) - run.at(from)) * 1000.0);
    }
    return spans;
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path programs = std::filesystem::absolute(argv[0]).parent_path();
    const std::string vandril = argc > 1 ? argv[1] : (programs / "../../Program/Vandril").string();
    const std::string emptyCanvas = (programs / "EmptyCanvasProgram").string();

    const std::filesystem::path game = std::filesystem::temp_directory_path() / ("vandril-startup-" + std::to_string(getpid()));
    std::filesystem::create_directories(game);
    std::ofstream(game / "Main.lua") << BENCHMARK_SCRIPT;
    std::ofstream(game / "DisableLuaDebugger");

    std::vector<Timeline> vandrilRuns;
    std::vector<Timeline> canvasRuns;
    int failures = 0;
    for (int i = 0; i < RunsPerProgram; ++i) {
        if (auto run = RunOnce(vandril, game.string()))
            vandrilRuns.push_back(*run);
        else
            ++failures;
        if (auto run = RunOnce(emptyCanvas, game.string()))
            canvasRuns.push_back(*run);
        else
            ++failures;
    }
    std::filesystem::remove_all(game);

    const double vandrilMedian = Median(Spans(vandrilRuns, "exec", "first-frame"));
    const double canvasMedian = Median(Spans(canvasRuns, "exec", "first-frame"));
    std::printf("Empty canvas: median %.1f ms to the first frame (%zu runs)\n", canvasMedian, canvasRuns.size());
    std::printf("Vandril:      median %.1f ms to the first frame (%zu runs), %+.1f ms over the empty canvas\n",
                vandrilMedian, vandrilRuns.size(), vandrilMedian - canvasMedian);
    std::printf("Vandril split (medians): start-up %.1f ms, singletons %.1f ms, Main.lua %.1f ms, first frame %.1f ms\n",
                Median(Spans(vandrilRuns, "exec", "main")), Median(Spans(vandrilRuns, "main", "singletons")),
                Median(Spans(vandrilRuns, "singletons", "script")), Median(Spans(vandrilRuns, "script", "first-frame")));
    if (failures)
        std::printf("%d runs presented no frame\n", failures);
    return vandrilRuns.empty() || canvasRuns.empty() ? 1 : 0;
}
