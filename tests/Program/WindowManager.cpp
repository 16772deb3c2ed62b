/*
 * Starts openbox on a test X server and blocks until it manages the screen. The constructor forks
 * a child that runs openbox with a HOME, config and cache folder of its own. It then polls the
 * root window over the server's connection until _NET_SUPPORTED lists full-screen support. The
 * destructor ends the child and reaps it.
 */
#include "WindowManager.h"
#include "tests/support/Waits.h"

#include "ProgramDriver.h"
#include "XvfbServer.h"

#include <X11/Xatom.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace VandrilTest {

namespace {

// How long the constructor polls, every 50 ms, before it gives up.
constexpr milliseconds START_TIMEOUT { 30'000 };

// Whether the root window lists _NET_WM_STATE_FULLSCREEN among the
// supported hints, as a running openbox does.
bool AnnouncesFullScreen(Display* display)
{
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Reads at most 4096 atoms of the list. A missing property or a failed read counts as not
    // announced, so the caller polls again.
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type,
            &format, &count, &remaining, &data)
            != Success
        || !data)
        return false;
    bool found = false;
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i)
        found = atoms[i] == fullscreen;
    XFree(data);
    return found;
}

} // namespace

WindowManager::WindowManager(const XvfbServer& server)
{
    const std::string home = home_.Path();
    pid_ = fork();
    if (pid_ == 0) {
        // The child is killed if its parent dies first, so a crashed test leaves no openbox behind
        // on the server.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setenv("DISPLAY", server.DisplayName().c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        unsetenv("SESSION_MANAGER");
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        // Reached only when execlp fails, for example when openbox is not on PATH. The parent then
        // sees the child end and throws.
        _exit(127);
    }
    if (pid_ < 0)
        throw std::runtime_error("fork failed");

    Display* display = server.Connection();
    const VandrilTest::WaitDeadline deadline(START_TIMEOUT);
    while (!AnnouncesFullScreen(display)) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("openbox ended before it managed the screen");
        }
        if (deadline.Passed())
            throw std::runtime_error("openbox did not manage the screen in time");
        std::this_thread::sleep_for(milliseconds(50));
    }
}

WindowManager::~WindowManager()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

} // namespace VandrilTest
