#include "Platforms/wxWidgets/CrashReporter.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/StdThreads/Thread.h"
#include "tests/support/Display.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/debugrpt.h>
#include <wx/init.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The temporary folder of the death tests' runs while it lives. Each run
// repeats the test's body in a process of its own and makes its own folders
// inside this one, which the test removes with everything in it.
class RunsTemporaryFolder {
public:
    RunsTemporaryFolder()
    {
        if (const char* previous = std::getenv("TMPDIR"))
            previous_ = previous;
        setenv("TMPDIR", folder_.Path().c_str(), 1);
    }
    ~RunsTemporaryFolder()
    {
        if (previous_)
            setenv("TMPDIR", previous_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    // Whether anything of a crash report lies in the folder.
    bool HoldsAReport() const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path()))
            if (entry.path().filename().string().find("dbgrpt") != std::string::npos)
                return true;
        return false;
    }

private:
    VandrilTest::TempDir folder_;
    std::optional<std::string> previous_;
};

// A fatal error of the panic routine with the reporter installed; `prepare`
// runs just before it.
[[noreturn]] void FailWithTheReporter(void (*prepare)())
{
    wxInitializer initializer;
    Zobrel::wxWidgets::CrashReporter::Install();
    prepare();
    Zobrel::PanicError("Widget.cpp", 12, "<Widget exploded");
}

// A fatal error with the reporter installed ends with exit code 1 and leaves a
// compressed report whose path is printed, without ever showing a dialog.
TEST(CrashReporterTest, FatalErrorWritesTheReportAndExits)
{
    const RunsTemporaryFolder reports;
    EXPECT_EXIT(FailWithTheReporter([] {}), testing::ExitedWithCode(1),
        "Widget exploded(.|\n)*Crash report: .*\\.zip");
    EXPECT_TRUE(reports.HoldsAReport());
}

// Room for the description, not for the archive; a write past the limit
// fails instead of raising SIGXFSZ.
void FillTheDisk()
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit fileSize { 64, 64 };
    setrlimit(RLIMIT_FSIZE, &fileSize);
}

// A temporary folder too full for the archive: the report's folder and the
// cut archive are removed, and the failure still ends with exit code 1.
TEST(CrashReporterTest, AReportThatCannotBeWrittenLeavesNothingBehind)
{
    const RunsTemporaryFolder reports;
    EXPECT_EXIT(FailWithTheReporter(&FillTheDisk), testing::ExitedWithCode(1),
        "Widget exploded\nCrash report could not be written");
    EXPECT_FALSE(reports.HoldsAReport());
}

// The file that links planted at the archive's predictable names lead to.
std::string Victim() { return std::string(std::getenv("TMPDIR")) + "/victim"; }

// Links at the names the report's archive would take in the coming seconds,
// planted before the report, as another user of the folder could.
void PlantLinksAtTheArchivesNames()
{
    const wxString report = wxDebugReport().GetReportName();
    const std::time_t now = std::time(nullptr);
    for (std::time_t second = now; second < now + 20; ++second) {
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", std::localtime(&second));
        const std::string name = std::string(std::getenv("TMPDIR")) + "/" + report.ToStdString() + "_dbgrpt-"
            + std::to_string(getpid()) + "-" + stamp + ".zip";
        if (symlink(Victim().c_str(), name.c_str()) != 0)
            std::_Exit(3);
    }
}

// The archive is created afresh under another name; the file a link names
// is never written.
TEST(CrashReporterTest, ALinkAtTheArchivesNameIsNotWrittenThrough)
{
    const RunsTemporaryFolder reports;
    std::ofstream(Victim()) << "kept";
    EXPECT_EXIT(FailWithTheReporter(&PlantLinksAtTheArchivesNames), testing::ExitedWithCode(1),
        "Crash report: .*-1\\.zip");
    std::ifstream victim(Victim());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "kept");
}

// A fatal signal may interrupt code that holds a lock the report needs (the
// allocator's, or here the one of stderr); the report then gives up in
// bounded time rather than wait forever.
TEST(CrashReporterTest, AnExceptionReportThatCannotGoOnGivesUp)
{
    auto crash = [] {
        wxInitializer initializer;
        std::atomic<bool> locked { false };
        std::thread holder([&locked] {
            flockfile(stderr);
            locked = true;
            std::this_thread::sleep_for(600s);
        });
        holder.detach();
        while (!locked)
            std::this_thread::sleep_for(1ms);
        Zobrel::wxWidgets::CrashReporter::ReportException("SIGSEGV");
    };
    EXPECT_EXIT(crash(), testing::ExitedWithCode(1), "Crash report could not be written");
}

// The failing engine thread, which the main thread may be joining.
class FailingThread : public Zobrel::wxWidgets::Thread {
public:
    int Run() override { Zobrel::PanicError("Worker.cpp", 1, "<Worker failed"); }
};

// The main thread's part while a worker fails: each leaves the main thread
// unable to show the worker's dialog.
void SleepWithoutEventLoop()
{
    FailingThread* worker = new FailingThread;
    worker->Start(0, false, 0);
    std::this_thread::sleep_for(120s);
}

void JoinTheWorkerFromTheEventLoop()
{
    wxTheApp->CallAfter([] {
        FailingThread worker;
        worker.Start(0, false, 0);
        worker.Wait(0);
    });
    wxTheApp->OnRun();
}

void FailTooFromTheEventLoop()
{
    wxTheApp->CallAfter([] {
        FailingThread* worker = new FailingThread;
        worker->Start(0, false, 0);
        while (!Zobrel::FatalErrorRaised)
            std::this_thread::sleep_for(1ms);
        Zobrel::PanicError("Main.cpp", 2, "<Main failed too");
    });
    wxTheApp->OnRun();
}

// A player's run with the toolkit started and the reporter installed; ends
// only through a fatal error.
void RunInteractively(void (*mainThread)())
{
    unsetenv("VANDRIL_NONINTERACTIVE");
    wxApp::SetInstance(new wxApp());
    int argc = 1;
    char programName[] = "CrashReporterTest";
    char* argv[] = { programName, nullptr };
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        std::_Exit(3);
    Zobrel::wxWidgets::CrashReporter::Install();
    mainThread();
    std::_Exit(4);
}

// Interactive, with a display: a worker's report would wait up to 30 s for
// the main thread to show its dialog. A main thread that cannot come is
// not waited for; the report is on disk and the run ends at once.
TEST(CrashReporterDeathTest, AWorkersReportDoesNotWaitForAMainThreadThatCannotCome)
{
    if (!std::getenv("DISPLAY"))
        VANDRIL_SKIP_WITHOUT_DISPLAY("the dialog needs a display");
    const RunsTemporaryFolder reports;
    const std::pair<const char*, void (*)()> mainThreads[] = {
        { "no event loop", &SleepWithoutEventLoop },
        { "joining the worker", &JoinTheWorkerFromTheEventLoop },
        { "failing too", &FailTooFromTheEventLoop },
    };
    for (const auto& [name, mainThread] : mainThreads) {
        SCOPED_TRACE(name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(
            RunInteractively(mainThread), testing::ExitedWithCode(1), "Worker failed(.|\n)*Crash report: ");
        EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    }
}

// The preview clips a long description line; the wrapped text keeps every
// character and breaks at blanks where it can.
TEST(CrashReporterTest, PreviewTextIsWrappedWithoutLosingAnything)
{
    using Zobrel::wxWidgets::CrashReporter;
    struct Case {
        std::string text;
        std::string wrapped;
    };
    const Case cases[] = {
        { "short", "short" },
        { "one two three\n  four", "one two\nthree\n  four" },
        { "abcdefghijklmnopqrstuvwxyz", "abcdefghij\nklmnopqrst\nuvwxyz" },
        // Never inside a UTF-8 character: "\xC3\xA9" is one letter.
        { "abcdefghi\xC3\xA9xyz", "abcdefghi\n\xC3\xA9xyz" },
        { "  indented text here", "  indented\ntext here" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.wrapped, CrashReporter::WrapForPreview(c.text, 10)) << c.text;
}

} // namespace
