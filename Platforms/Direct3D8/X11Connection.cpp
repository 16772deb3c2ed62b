/*
 * Opens the default X display, trying up to ten times 5 ms apart. It returns null when DISPLAY is
 * unset or empty, or when every attempt fails.
 */
#include "Platforms/Direct3D8/X11Connection.h"

#include <cassert>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace Zobrel::Detail {

Display* OpenDisplay()
{
    // The thread id equals the process id only on the main thread, which the header requires.
    assert(gettid() == getpid() && "X connections are opened on the main thread");
    // Without a display name there is nothing to wait for.
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return nullptr;
    constexpr int ATTEMPTS = 10;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return nullptr;
}

} // namespace Zobrel::Detail
