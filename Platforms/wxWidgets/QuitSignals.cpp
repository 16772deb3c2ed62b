#include "Platforms/wxWidgets/QuitSignals.h"

#include "Common/Core/Fatal.h"
#include "Platforms/wxWidgets/Application.h"
#include "Platforms/wxWidgets/CrashReporter.h"

#include <wx/app.h>

#include <chrono>
#include <csignal>
#include <unistd.h>

namespace Zobrel::wxWidgets {

namespace {

constexpr int QUIT_SIGNALS[] = { SIGTERM, SIGINT, SIGHUP };

// How long a quit signal lets a failing thread finish its crash report. A
// second signal ends the process at once all the same.
constexpr std::chrono::seconds REPORT_WRITING_TIMEOUT { 20 };

// wxWidgets' own handler, which only notes the signal and wakes its event
// loop; the loop then calls the handler given to SetSignalHandler.
void (*NoteSignalForEventLoop)(int) = nullptr;

// Runs inside the signal handler: only async-signal-safe calls. The
// default action is back in place before anything else happens, so that
// a second signal ends the process even while the main thread is stuck.
extern "C" void OnQuitSignal(int signal)
{
    struct sigaction defaultAction { };
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    for (int quitSignal : QUIT_SIGNALS)
        sigaction(quitSignal, &defaultAction, nullptr);
    NoteSignalForEventLoop(signal);
}

} // namespace

void QuitSignals::Install()
{
    for (int signal : QUIT_SIGNALS) {
        wxTheApp->SetSignalHandler(signal, &QuitSignals::CloseTheGame);
        struct sigaction installed { };
        sigaction(signal, nullptr, &installed);
        if (installed.sa_flags & SA_SIGINFO)
            continue; // not the plain handler this chain expects; wxWidgets' alone stays
        NoteSignalForEventLoop = installed.sa_handler;
        installed.sa_handler = &OnQuitSignal;
        sigaction(signal, &installed, nullptr);
    }
}

void QuitSignals::CloseTheGame(int)
{
    // The crash report of a fatal error is on disk before its dialog shows;
    // once it is, the signal ends the process as the failure would have.
    if (FatalErrorRaised) {
        CrashReporter::WaitUntilWritten(REPORT_WRITING_TIMEOUT);
        _exit(1);
    }
    if (!ApplicationExists()) {
        wxTheApp->ExitMainLoop();
        return;
    }
    auto* application = static_cast<Application*>(Zobrel::Application::GetInstance());
    // The game may save and end itself in OnClose; when it keeps running, the
    // signal still ends it.
    if (!application->IsTerminated())
        application->OnWindowClose();
    if (!application->IsTerminated())
        application->Terminate();
}

} // namespace Zobrel::wxWidgets
