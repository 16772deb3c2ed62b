#include "Platforms/wxWidgets/wxZobrelApp.h"

#include "Common/App/Application.h"
#include "Common/Core/Fatal.h"
#include "Common/Core/MainThreadWait.h"
#include "Platforms/wxWidgets/Application.h"
#include "Platforms/wxWidgets/CrashReporter.h"
#include "Platforms/wxWidgets/DisplayConnection.h"
#include "Platforms/wxWidgets/FatalSignals.h"
#include "Platforms/wxWidgets/ImageHandlers.h"
#include "Platforms/wxWidgets/LaunchMode.h"
#include "Platforms/wxWidgets/QuitSignals.h"
#include "Platforms/wxWidgets/VandrilStartup.h"
#include "Platforms/wxWidgets/wxDxCanvas.h"
#include "Platforms/wxWidgets/wxScreenSaverPreviewCanvas.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>
#include <vector>

namespace Zobrel::wxWidgets {

namespace {

    // What wxEntry returns when OnInit declines (an exit status of 255).
    constexpr int DECLINED_BY_WX_WIDGETS = -1;

    // Until a start declines with its own status, a declined start is a
    // failure (wxWidgets could not even initialise, for one).
    int DeclinedStatus = EXIT_STATUS_FAILED;

    bool IsNonInteractive()
    {
        const char* value = std::getenv("VANDRIL_NONINTERACTIVE");
        return value && *value;
    }

    // The program file by the name it was started with: a copy or link
    // named "X.scr" runs as a screen saver.
    wxFileName ProgramFile()
    {
        return wxFileName(wxString::FromUTF8(GetProgramPath()));
    }

    void ShowMessage(const char* text)
    {
        if (IsNonInteractive())
            std::fprintf(stderr, "%s\n", text);
        else
            wxMessageBox(text, wxEmptyString, wxOK | wxCENTRE, nullptr);
    }

    // The host ends a preview by destroying its window or with SIGTERM;
    // nothing is left to save, so the preview simply ends.
    extern "C" void EndPreviewOnSignal(int)
    {
        _exit(EXIT_STATUS_OK);
    }

} // namespace

wxZobrelApp::wxZobrelApp() = default;
wxZobrelApp::~wxZobrelApp() = default;

bool wxZobrelApp::OnInit()
{
    QuitSignals::ToolkitStarted();
    DisplayConnection::ToolkitConnected();
    DisplayConnection::TreatLossAsFatal();
    wxHandleFatalExceptions(true);
    FatalSignals::Install();
    if (IsNonInteractive())
        delete wxLog::SetActiveTarget(new wxLogStderr);

    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(argv[i].utf8_string());
    const LaunchDecision decision = DecideLaunchMode(ProgramFile().GetExt().utf8_string(), arguments);
    SetScreenSaverMode(decision.screenSaver);

    const bool game = decision.mode == LaunchMode::Game || decision.mode == LaunchMode::ScreenSaver;
    // Nothing of the preview or the options is worth keeping: a quit signal
    // that came while the program started ends it as a finished run.
    if (!game && QuitSignals::ReleaseEarly())
        return Decline(EXIT_STATUS_OK);

    switch (decision.mode) {
    case LaunchMode::Preview:
        return OpenPreview(decision.previewWindow);
    case LaunchMode::Options:
        ShowMessage("This screen saver has no options that you can set");
        return Decline(EXIT_STATUS_OK);
    case LaunchMode::Game:
    case LaunchMode::ScreenSaver:
        break;
    }

    QuitSignals::Install();
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    int exitStatus = EXIT_STATUS_OK;
    if (!VandrilStartup(int(arguments.size()), pointers.data(), &exitStatus))
        return Decline(exitStatus);
    return true;
}

bool wxZobrelApp::Decline(int exitStatus)
{
    DeclinedStatus = exitStatus;
    return false;
}

bool wxZobrelApp::OpenPreview(unsigned long hostWindow)
{
    previewMode_ = true;
    if (!QuitSignals::WasIgnoredAtStart(SIGTERM))
        std::signal(SIGTERM, &EndPreviewOnSignal);
    EnsurePngImageHandler();
    wxFileName imageFile = ProgramFile();
    imageFile.SetExt("png");
    wxImage image;
    if (imageFile.FileExists()) {
        wxLogNull quiet; // a damaged image shows nothing, as a missing one does
        image.LoadFile(imageFile.GetFullPath(), wxBITMAP_TYPE_PNG);
    }
    preview_ = wxScreenSaverPreviewCanvas::Open(hostWindow, image);
    // A window id naming no window leaves nothing to preview.
    return preview_ ? true : Decline(EXIT_STATUS_OK);
}

int wxZobrelApp::OnRun()
{
    // The main script may have ended the game before the loop ever ran.
    if (!previewMode_ && ApplicationExists()
        && static_cast<Application*>(Zobrel::Application::GetInstance())->IsTerminated())
        return EXIT_STATUS_OK;
    const int status = wxApp::OnRun();
    return IsUnsupportedCardReported() ? int(EXIT_STATUS_FAILED) : status;
}

int wxZobrelApp::OnExit()
{
    if (previewMode_) {
        preview_.reset();
        return EXIT_STATUS_OK;
    }
    return VandrilShutdown();
}

void wxZobrelApp::OnFatalException()
{
    EndWithExceptionReport(FatalSignals::CaughtName(), nullptr);
}

void wxZobrelApp::OnUnhandledException()
{
    // wxWidgets calls this inside its catch of an exception that escaped a
    // frame; its text is the one clue to the cause.
    std::string text = "Exception of an unknown type";
    try {
        throw;
    } catch (const std::exception& exception) {
        text = std::string("Exception: ") + exception.what();
    } catch (...) {
    }
    EndWithExceptionReport(nullptr, text.c_str());
}

void wxZobrelApp::EndWithExceptionReport(const char* signalName, const char* exceptionText)
{
    // The frame handlers stop before the report is made. Inside a signal
    // handler no dialog is safe, so the report is saved and named on stderr.
    NoteFailingThread();
    FatalErrorRaised = true;
    // A crash of the report dialog itself: the report is written already.
    if (!CrashReporter::HasBegun())
        CrashReporter::ReportException(signalName, exceptionText);
    std::fflush(stderr);
    _exit(EXIT_STATUS_FAILED);
}

int wxZobrelApp::ProgramExitStatus(int entryStatus)
{
    return entryStatus == DECLINED_BY_WX_WIDGETS ? DeclinedStatus : entryStatus;
}

} // namespace Zobrel::wxWidgets
