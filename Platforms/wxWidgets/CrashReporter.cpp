#include "Platforms/wxWidgets/CrashReporter.h"

#include "Common/Core/Fatal.h"

#include <wx/app.h>
#include <wx/debugrpt.h>
#include <wx/thread.h>

#include <cstdio>
#include <cstdlib>

namespace Zobrel::wxWidgets {

namespace {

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
        // The failing thread may be a worker; the GUI belongs to the main one.
        return HasDisplay() && wxTheApp && wxIsMainThread();
    }

    void PrintPanicText(const char* panicText)
    {
        if (DebugOutputGoesToStderr())
            return;
        std::fprintf(stderr, "%s\n", panicText);
    }

    void ShowPreview(wxDebugReportCompress& report)
    {
        wxDebugReportPreviewStd preview;
        if (preview.Show(report))
            report.Process();
    }

    void SaveQuietly(wxDebugReportCompress& report)
    {
        if (report.Process())
            std::fprintf(stderr, "Crash report: %s\n", report.GetCompressedFileName().utf8_str().data());
        else
            std::fputs("Crash report could not be written\n", stderr);
    }

} // namespace

void CrashReporter::Install()
{
    SetCrashReportHandler(&CrashReporter::Report);
}

void CrashReporter::Report(const char* panicText)
{
    Write(panicText, CanShowPreview());
}

void CrashReporter::ReportWithoutPreview(const char* panicText)
{
    Write(panicText, false);
}

void CrashReporter::Write(const char* panicText, bool preview)
{
    PrintPanicText(panicText);
    wxDebugReportCompress report;
    if (!report.IsOk()) {
        std::fputs("Crash report could not be written\n", stderr);
        return;
    }
    const wxString description = wxString::FromUTF8(panicText);
    report.AddText("Description.txt", description, description);
    report.AddCurrentContext();
    if (preview)
        ShowPreview(report);
    else
        SaveQuietly(report);
    std::fflush(stderr);
}

} // namespace Zobrel::wxWidgets
