#include "Platforms/wxWidgets/DisplayConnection.h"

#include "Common/Core/CallbackPanic.h"
#include "Platforms/wxWidgets/VandrilStartup.h"

#include <X11/Xlib.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace Zobrel::wxWidgets {

namespace {

// Made before the wait: the handler may only write it out.
std::string NoAnswerMessage;

// The check's connection, kept until the toolkit has its own.
Display* CheckConnection = nullptr;

// Ends the run at once with a message made beforehand: nothing of the game
// exists yet, and the caller may be a signal handler.
[[noreturn]] void EndWith(const std::string& message)
{
    const ssize_t written = ::write(STDERR_FILENO, message.data(), message.size());
    static_cast<void>(written);
    _exit(EXIT_STATUS_FAILED);
}

extern "C" void EndForDisplayWithoutAnswer(int) { EndWith(NoAnswerMessage); }

std::string LostDisplayText()
{
    const char* name = std::getenv("DISPLAY");
    return "Lost the connection to the display DISPLAY=" + std::string(name ? name : "") + " (its X server went away)";
}

// Made before the toolkit starts, while DISPLAY is as the run found it.
std::string LostAtStartMessage;
std::atomic<bool> EndingForLostDisplay { false };

// Before the toolkit starts nothing of the game exists to report on. Every
// connection goes with its server, so several threads may come here at once:
// the first ends the process, the others wait for that.
int EndForDisplayLostAtStart(Display*)
{
    if (EndingForLostDisplay.exchange(true))
        for (;;)
            pause();
    EndWith(LostAtStartMessage);
}

int EndForLostDisplay(Display*)
{
    const std::string text = LostDisplayText();
    // No dialog can show on a display that is gone.
    unsetenv("DISPLAY");
    PanicErrorFromCallback(__FILE__, __LINE__, text);
}

} // namespace

void DisplayConnection::TreatLossAsFatal()
{
    XSetIOErrorHandler(&EndForLostDisplay);
}

void DisplayConnection::EnsureItAnswers(std::chrono::seconds limit)
{
    // Threads of the engine and of the drivers use displays of their own
    // while the toolkit uses its one; Xlib needs this before any other call.
    XInitThreads();
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return;
    // Xlib's own end of a lost connection is exit(), which more than one
    // thread may call at once (the probe's connection goes with the main
    // thread's), and which runs the exit handlers on whichever thread was
    // inside Xlib, in the middle of what it was doing there. Until the
    // toolkit puts its own in place, a lost display ends the run at once.
    LostAtStartMessage = LostDisplayText() + "\n";
    XSetIOErrorHandler(&EndForDisplayLostAtStart);
    NoAnswerMessage = "The display DISPLAY=" + std::string(name) + " did not answer within "
        + std::to_string(limit.count()) + " seconds\n";
    struct sigaction ending { };
    ending.sa_handler = &EndForDisplayWithoutAnswer;
    sigemptyset(&ending.sa_mask);
    struct sigaction previous { };
    sigaction(SIGALRM, &ending, &previous);
    alarm(static_cast<unsigned>(limit.count()));
    CheckConnection = XOpenDisplay(nullptr);
    alarm(0);
    sigaction(SIGALRM, &previous, nullptr);
}

void DisplayConnection::ToolkitConnected()
{
    if (CheckConnection)
        XCloseDisplay(CheckConnection);
    CheckConnection = nullptr;
}

} // namespace Zobrel::wxWidgets
