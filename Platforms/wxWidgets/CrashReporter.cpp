#include "Platforms/wxWidgets/CrashReporter.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/FatalErrorReserve.h"

#include <wx/app.h>
#include <wx/debugrpt.h>
#include <wx/filefn.h>
#include <wx/thread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace Zobrel::wxWidgets {

namespace {

std::atomic<bool> ReportBegun { false };

// How long a failed worker waits for the main thread to take its report.
// A main thread that never comes back to its event loop (it may be
// waiting for the very worker that failed) leaves the report on disk
// without a dialog.
constexpr auto MAIN_THREAD_PICKUP_TIMEOUT = std::chrono::seconds(30);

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

void PrintPanicText(const char* panicText)
{
    if (DebugOutputGoesToStderr())
        return;
    std::fprintf(stderr, "%s\n", panicText);
}

void PrintReportPath(wxDebugReportCompress& report)
{
    std::fprintf(stderr, "Crash report: %s\n", report.GetCompressedFileName().utf8_str().data());
    std::fflush(stderr);
}

// The report is on disk already; the dialog only decides whether it
// stays, with the files and notes the user chose.
void ShowPreview(wxDebugReportCompress& report)
{
    // The report is written, so a dialog that crashes (GTK aborts or
    // traps when it cannot get memory or a thread) still ends as a
    // failure with status 1 rather than by a signal.
    std::signal(SIGTRAP, [](int) { _exit(1); });
    if (!wxDebugReportPreviewStd().Show(report)) {
        wxRemoveFile(report.GetCompressedFileName());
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
    wxDebugReportCompress* report = nullptr;
};

// Gives up when the main thread does not take the report in time; the
// report stays on disk.
void ShowOnMainThread(wxDebugReportCompress& report)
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
    if (!handover->changed.wait_for(
            guard, MAIN_THREAD_PICKUP_TIMEOUT, [&] { return handover->state != Handover::State::Waiting; })) {
        handover->state = Handover::State::Abandoned;
        return;
    }
    handover->changed.wait(guard, [&] { return handover->state == Handover::State::Done; });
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

void CrashReporter::Report(const char* panicText) { Write(panicText, CanShowPreview()); }

void CrashReporter::ReportWithoutPreview(const char* panicText) { Write(panicText, false); }

bool CrashReporter::HasBegun() { return ReportBegun; }

void CrashReporter::Write(const char* panicText, bool preview)
{
    ReportBegun = true;
    ReleaseFatalErrorReserve();
    PrintPanicText(panicText);
    wxDebugReportCompress report;
    if (!report.IsOk()) {
        std::fputs("Crash report could not be written\n", stderr);
        return;
    }
    const wxString description = wxString::FromUTF8(panicText);
    report.AddText("Description.txt", description, wxString::FromUTF8(WrapForPreview(panicText)));
    report.AddCurrentContext();
    if (!report.Process()) {
        std::fputs("Crash report could not be written\n", stderr);
        return;
    }
    PrintReportPath(report);
    if (!preview)
        return;
    if (wxIsMainThread())
        ShowPreview(report);
    else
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
