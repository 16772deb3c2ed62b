#include "Platforms/wxWidgets/DisplayConnection.h"

#include "Common/Core/CallbackPanic.h"
#include "Platforms/wxWidgets/VandrilStartup.h"

#include <X11/Xlib.h>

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

extern "C" void EndForDisplayWithoutAnswer(int)
{
    const ssize_t written = ::write(STDERR_FILENO, NoAnswerMessage.data(), NoAnswerMessage.size());
    static_cast<void>(written);
    _exit(EXIT_STATUS_FAILED);
}

int EndForLostDisplay(Display*)
{
    const char* name = std::getenv("DISPLAY");
    const std::string text = "Lost the connection to the display DISPLAY=" + std::string(name ? name : "")
        + " (its X server went away)";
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
    // Threads of the engine and of the drivers open displays of their own
    // while the toolkit uses its one; Xlib needs this before any other call.
    XInitThreads();
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return;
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
