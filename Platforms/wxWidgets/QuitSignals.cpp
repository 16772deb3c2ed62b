#include "Platforms/wxWidgets/QuitSignals.h"

#include "Common/Core/Fatal.h"
#include "Platforms/wxWidgets/Application.h"
#include "Platforms/wxWidgets/CrashReporter.h"
#include "Platforms/wxWidgets/VandrilStartup.h"

#include <wx/app.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <iterator>
#include <unistd.h>

namespace Zobrel::wxWidgets {

namespace {

constexpr int QUIT_SIGNALS[] = { SIGTERM, SIGINT, SIGHUP };

// The first quit signal until its listener is there; HANDED_OVER from then on.
constexpr int HANDED_OVER = -1;
std::atomic<int> EarlySignal { 0 };
// While the toolkit starts, a quit signal ends the run.
std::atomic<bool> EndingAtOnce { false };
static_assert(std::atomic<bool>::is_always_lock_free, "read inside a signal handler");
static_assert(std::atomic<int>::is_always_lock_free, "read and written inside a signal handler");
// How long a quit signal lets a failing thread finish its crash report. A
// second signal ends the process at once all the same.
constexpr std::chrono::seconds REPORT_WRITING_TIMEOUT { 20 };

// wxWidgets' own handler, which only notes the signal and wakes its event
// loop; the loop then calls the handler given to SetSignalHandler.
std::atomic<void (*)(int)> NoteSignalForEventLoop { nullptr };

// What the signals did before the program took them (the defaults, or
// "ignore" for a program started with nohup), for the runs that give them back.
struct sigaction OriginalActions[std::size(QUIT_SIGNALS)];

bool IsIgnored(const struct sigaction& action)
{
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN;
}

void SetAction(int signal, void (*handler)(int))
{
    struct sigaction action { };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int quitSignal : QUIT_SIGNALS)
        sigaddset(&action.sa_mask, quitSignal);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

// Runs inside the signal handler, on any thread: only async-signal-safe
// calls. The default action is back in place before anything else happens,
// so that a second signal ends the process even while the main thread is
// stuck; a signal that was ignored at start stays ignored, also while the
// game's OnClose saves.
extern "C" void OnQuitSignal(int signal)
{
    if (EndingAtOnce)
        _exit(EXIT_STATUS_OK);
    for (std::size_t i = 0; i < std::size(QUIT_SIGNALS); ++i)
        if (!IsIgnored(OriginalActions[i]))
            SetAction(QUIT_SIGNALS[i], SIG_DFL);
    int early = 0;
    if (EarlySignal.compare_exchange_strong(early, signal))
        return; // kept for the event loop, or for the end of a run without one
    if (early != HANDED_OVER)
        return;
    if (void (*note)(int) = NoteSignalForEventLoop.load())
        note(signal);
}

} // namespace

void QuitSignals::CatchEarly()
{
    for (std::size_t i = 0; i < std::size(QUIT_SIGNALS); ++i) {
        sigaction(QUIT_SIGNALS[i], nullptr, &OriginalActions[i]);
        if (!IsIgnored(OriginalActions[i]))
            SetAction(QUIT_SIGNALS[i], &OnQuitSignal);
    }
    EndingAtOnce = true;
}

void QuitSignals::ToolkitStarted()
{
    EndingAtOnce = false;
}

void QuitSignals::Install(void (*beforeHandOver)())
{
    ChainToEventLoop();
    if (beforeHandOver)
        beforeHandOver();
    const int early = EarlySignal.exchange(HANDED_OVER);
    if (early <= 0)
        return;
    // Keeping the signal put the default actions back, also when it came
    // while the chain above was being put in place; the chain goes in front
    // of them again before the signal goes to the event loop as if it came
    // now. One that comes in between is a second one: it ends the process.
    ChainToEventLoop();
    raise(early);
}

bool QuitSignals::WasIgnoredAtStart(int signal)
{
    for (std::size_t i = 0; i < std::size(QUIT_SIGNALS); ++i)
        if (QUIT_SIGNALS[i] == signal)
            return IsIgnored(OriginalActions[i]);
    return false;
}

void QuitSignals::ChainToEventLoop()
{
    for (int signal : QUIT_SIGNALS) {
        if (WasIgnoredAtStart(signal))
            continue;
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

bool QuitSignals::ReleaseEarly()
{
    const int early = EarlySignal.exchange(HANDED_OVER);
    for (std::size_t i = 0; i < std::size(QUIT_SIGNALS); ++i) {
        struct sigaction current { };
        sigaction(QUIT_SIGNALS[i], nullptr, &current);
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == &OnQuitSignal)
            sigaction(QUIT_SIGNALS[i], &OriginalActions[i], nullptr);
    }
    return early > 0;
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
