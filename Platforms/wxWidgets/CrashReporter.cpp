#include "Platforms/wxWidgets/CrashReporter.h"

#include "Platforms/wxWidgets/CrashReportArchive.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/FatalErrorReserve.h"
#include "Common/Core/MainThreadWait.h"

#include <wx/app.h>
#include <wx/debugrpt.h>
#include <wx/log.h>
#include <wx/thread.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace Zobrel::wxWidgets {

namespace {

std::atomic<bool> ReportBegun { false };
// Set once the report is on disk, or has failed and left nothing behind.
std::atomic<bool> ReportWritten { false };

// How long a failed worker waits for the main thread to take its report.
// A main thread that never comes back to its event loop leaves the report
// on disk without a dialog.
constexpr auto MAIN_THREAD_PICKUP_TIMEOUT = std::chrono::seconds(30);
// How often the waiting worker looks whether the main thread can still come.
constexpr auto MAIN_THREAD_CHECK_INTERVAL = std::chrono::milliseconds(50);

bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

bool CanShowPreview()
{
    const char* nonInteractive = std::getenv("VANDRIL_NONINTERACTIVE");
    if (nonInteractive && *nonInteractive)
        return false;
    return HasDisplay() && wxTheApp;
}

// The main thread shows a worker's dialog from its event loop; it cannot
// while no loop runs, while it waits for a worker (perhaps the one that
// failed) or once it fails itself.
bool MainThreadCanTakeReport()
{
    return wxTheApp && wxTheApp->IsMainLoopRunning() && !IsMainThreadUnavailable();
}

// A report that could not be written leaves neither its folder nor a cut
// archive in the temporary folder.
void RemoveUnwrittenReport(CrashReportArchive& report)
{
    report.RemoveFolder();
    report.RemoveArchive();
    std::fputs("Crash report could not be written\n", stderr);
}

// Whether the archive holds `count` files that read back whole: the
// platform library may count an archive as written when the disk was too
// full for it.
bool IsWholeArchive(const std::string& path, std::size_t count)
{
    wxFFileInputStream file(wxString(path.c_str(), *wxConvFileName));
    if (!file.IsOk())
        return false;
    wxZipInputStream archive(file);
    std::size_t read = 0;
    for (std::unique_ptr<wxZipEntry> entry(archive.GetNextEntry()); entry; entry.reset(archive.GetNextEntry())) {
        char buffer[4096];
        while (archive.Read(buffer, sizeof buffer).LastRead() > 0) { }
        if (archive.GetLastError() != wxSTREAM_EOF)
            return false;
        ++read;
    }
    return read == count;
}

// Writes the report's folder and archive; on failure removes both.
bool SaveReport(CrashReportArchive& report, const char* panicText)
{
    if (!report.IsOk()) {
        std::fputs("Crash report could not be written\n", stderr);
        return false;
    }
    const wxString description = wxString::FromUTF8(panicText);
    // The stack is welcome; the description is what the report is for.
    const bool described = report.AddText(
        "Description.txt", description, wxString::FromUTF8(CrashReporter::WrapForPreview(panicText)));
    report.AddCurrentContext();
    const std::size_t count = report.GetFilesCount();
    if (!described || !report.Process() || !IsWholeArchive(report.ArchivePath(), count)) {
        RemoveUnwrittenReport(report);
        return false;
    }
    return true;
}

void PrintReportPath(const CrashReportArchive& report)
{
    std::fprintf(stderr, "Crash report: %s\n", report.ArchivePath().c_str());
    std::fflush(stderr);
}

// The report is on disk already; the dialog only decides whether it
// stays, with the files and notes the user chose.
void ShowPreview(CrashReportArchive& report)
{
    // The report is written, so a dialog that crashes (GTK aborts or
    // traps when it cannot get memory or a thread) still ends as a
    // failure with status 1 rather than by a signal.
    std::signal(SIGTRAP, [](int) { _exit(1); });
    if (!wxDebugReportPreviewStd().Show(report)) {
        report.RemoveArchive();
        std::fputs("Crash report declined and removed\n", stderr);
    } else if (!report.Process()) {
        std::fputs("Crash report could not be written\n", stderr);
    }
}

// The hand-over of a worker's report to the main thread. The worker
// gives up only while the main thread has not taken it; once taken, the
// worker waits for the dialog to close.
struct Handover {
    enum class State { Waiting, Showing, Done, Abandoned };
    std::mutex lock;
    std::condition_variable changed;
    State state = State::Waiting;
    CrashReportArchive* report = nullptr;
};

// Gives up when the main thread does not take the report in time or can no
// longer come to it; the report stays on disk.
void ShowOnMainThread(CrashReportArchive& report)
{
    auto handover = std::make_shared<Handover>();
    handover->report = &report;
    wxTheApp->CallAfter([handover] {
        {
            std::lock_guard guard(handover->lock);
            if (handover->state != Handover::State::Waiting)
                return;
            handover->state = Handover::State::Showing;
            handover->changed.notify_all();
        }
        ShowPreview(*handover->report);
        std::lock_guard guard(handover->lock);
        handover->state = Handover::State::Done;
        handover->changed.notify_all();
    });
    std::unique_lock guard(handover->lock);
    const auto deadline = std::chrono::steady_clock::now() + MAIN_THREAD_PICKUP_TIMEOUT;
    while (handover->state == Handover::State::Waiting) {
        if (std::chrono::steady_clock::now() >= deadline || !MainThreadCanTakeReport()) {
            handover->state = Handover::State::Abandoned;
            return;
        }
        handover->changed.wait_for(guard, MAIN_THREAD_CHECK_INTERVAL);
    }
    handover->changed.wait(guard, [&] { return handover->state == Handover::State::Done; });
}

// How long the report of a fatal signal may take. The signal may have
// interrupted code that holds the memory allocator's lock, which the report
// then waits for forever.
constexpr unsigned SIGNAL_REPORT_TIME_LIMIT_SECONDS = 20;

extern "C" void GiveUpOnTheReport(int)
{
    static const char text[] = "Crash report could not be written\n";
    const ssize_t ignored = write(STDERR_FILENO, text, sizeof text - 1);
    (void)ignored;
    _exit(1);
}

bool IsUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Where the piece of `line` that starts at `start` ends: at the last
// blank that keeps it within `width`, else at `width` (moved back to a
// character's start).
std::size_t LineEnd(const std::string& line, std::size_t start, std::size_t width)
{
    if (line.size() - start <= width)
        return line.size();
    // A blank early in the line (its indent) would leave a line of blanks.
    const std::size_t blank = line.rfind(' ', start + width);
    if (blank != std::string::npos && blank > start + width / 2)
        return blank;
    std::size_t end = start + width;
    while (end > start + 1 && IsUtf8Continuation(line[end]))
        --end;
    return end;
}

} // namespace

void CrashReporter::Install() { SetCrashReportHandler(&CrashReporter::Report); }

void CrashReporter::Report(const char* panicText)
{
    if (!DebugOutputGoesToStderr())
        std::fprintf(stderr, "%s\n", panicText);
    Write(panicText, CanShowPreview());
}

void CrashReporter::ReportException(const char* signalName, const char* exceptionText)
{
    std::signal(SIGALRM, &GiveUpOnTheReport);
    alarm(SIGNAL_REPORT_TIME_LIMIT_SECONDS);
    std::fprintf(stderr, "%s\n", EXCEPTION_TEXT);
    if (signalName)
        std::fprintf(stderr, "Fatal signal: %s\n", signalName);
    if (exceptionText)
        std::fprintf(stderr, "%s\n", exceptionText);
    Write(EXCEPTION_TEXT, false);
}

bool CrashReporter::HasBegun() { return ReportBegun; }

bool CrashReporter::WaitUntilWritten(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ReportWritten) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void CrashReporter::Write(const char* panicText, bool preview)
{
    ReportBegun = true;
    ReleaseFatalErrorReserve();
    // The report's own messages about a failure would open dialogs; the
    // failure is printed instead.
    const bool logging = wxLog::EnableLogging(false);
    CrashReportArchive report;
    const bool saved = SaveReport(report, panicText);
    wxLog::EnableLogging(logging);
    if (saved)
        PrintReportPath(report);
    ReportWritten = true;
    if (!saved || !preview)
        return;
    if (wxIsMainThread())
        ShowPreview(report);
    else if (MainThreadCanTakeReport())
        ShowOnMainThread(report);
    std::fflush(stderr);
}

std::string CrashReporter::WrapForPreview(const std::string& text, std::size_t width)
{
    std::string wrapped;
    std::size_t lineStart = 0;
    for (;;) {
        const std::size_t newline = text.find('\n', lineStart);
        const std::string line
            = text.substr(lineStart, newline == std::string::npos ? std::string::npos : newline - lineStart);
        std::size_t at = 0;
        do {
            const std::size_t end = LineEnd(line, at, width);
            wrapped.append(line, at, end - at);
            at = end < line.size() && line[end] == ' ' ? end + 1 : end;
            if (at < line.size())
                wrapped += '\n';
        } while (at < line.size());
        if (newline == std::string::npos)
            return wrapped;
        wrapped += '\n';
        lineStart = newline + 1;
    }
}

} // namespace Zobrel::wxWidgets
