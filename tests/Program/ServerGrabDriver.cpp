// Preloaded into the program: the timing of the busiest machine, every run.
// A display connection opened on any thread but the main one waits until the
// main thread (the toolkit) next grabs the server, and that grab is held a
// while, so that the connection reaches a server that serves the grabbing
// client only. Xlib keeps its global lock while a new connection waits for
// the server's answer; a toolkit that needs that lock before it lets its
// grab go then never gets it.
//
// The first grab of the run prints "server grabbed by the main thread" to
// stderr, so that a test can tell the driver took part.
#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Long enough for any program's connection to be waiting on the server,
// never long enough to hold a run that opens none for noticeably long.
constexpr auto WAIT_FOR_A_GRAB = 5s;
constexpr auto GRAB_HELD_FOR_A_WAITING_THREAD = 300ms;

std::mutex Lock;
std::condition_variable GrabBegun;
unsigned long Grabs = 0;
int WaitingThreads = 0;

bool OnMainThread() { return gettid() == getpid(); }

void WaitForTheNextGrab()
{
    std::unique_lock lock(Lock);
    const unsigned long seen = Grabs;
    ++WaitingThreads;
    GrabBegun.wait_for(lock, WAIT_FOR_A_GRAB, [seen] { return Grabs != seen; });
    --WaitingThreads;
}

template <typename Function> Function Real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" Display* XOpenDisplay(const char* name)
{
    using Open = Display* (*)(const char*);
    static const Open real = Real<Open>("XOpenDisplay");
    if (!OnMainThread())
        WaitForTheNextGrab();
    return real(name);
}

extern "C" int XGrabServer(Display* display)
{
    using Grab = int (*)(Display*);
    static const Grab real = Real<Grab>("XGrabServer");
    const int result = real(display);
    if (!OnMainThread())
        return result;
    // The server has the grab before anyone waiting goes on.
    XSync(display, False);
    bool someoneWaits = false;
    {
        const std::lock_guard lock(Lock);
        if (Grabs++ == 0)
            std::fputs("server grabbed by the main thread\n", stderr);
        someoneWaits = WaitingThreads > 0;
    }
    GrabBegun.notify_all();
    if (someoneWaits)
        std::this_thread::sleep_for(GRAB_HELD_FOR_A_WAITING_THREAD);
    return result;
}
