#include "Platforms/Direct3D8/X11ErrorWatch.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace Zobrel::Detail {
namespace {

    struct WatchedConnection {
        Display* display;
        std::optional<XErrorEvent> firstError;
    };

    // Few connections are watched at a time, briefly; the handler never
    // calls Xlib while it holds the lock.
    std::mutex WatchedLock;
    std::vector<WatchedConnection> Watched;
    // The handler that was in place before ours, for every other connection.
    std::atomic<XErrorHandler> Others { nullptr };

    // With the lock held.
    std::vector<WatchedConnection>::iterator FindWatched(Display* display)
    {
        return std::find_if(Watched.begin(), Watched.end(),
            [display](const WatchedConnection& connection) { return connection.display == display; });
    }

    int NoteOrPassOn(Display* display, XErrorEvent* error)
    {
        {
            const std::lock_guard lock(WatchedLock);
            const auto watched = FindWatched(display);
            if (watched != Watched.end()) {
                if (!watched->firstError)
                    watched->firstError = *error;
                return 0;
            }
        }
        const XErrorHandler others = Others.load();
        return others ? others(display, error) : 0;
    }

    // The toolkit puts its own handler in place when it starts, without
    // passing errors on; ours goes in front of whatever is there now.
    void PutHandlerInFront()
    {
        const XErrorHandler previous = XSetErrorHandler(&NoteOrPassOn);
        if (previous != &NoteOrPassOn)
            Others = previous;
    }

    std::string RequestName(Display* display, unsigned char majorCode)
    {
        // Core requests have numbers below 128; extensions are named.
        if (majorCode < 128)
            return std::to_string(majorCode);
        int count = 0;
        char** names = XListExtensions(display, &count);
        std::string name = std::to_string(majorCode);
        for (int i = 0; names && i < count; ++i) {
            int opcode = 0, firstEvent = 0, firstError = 0;
            if (XQueryExtension(display, names[i], &opcode, &firstEvent, &firstError) && opcode == majorCode) {
                name = names[i];
                break;
            }
        }
        if (names)
            XFreeExtensionList(names);
        return name;
    }

    std::string Describe(Display* display, const XErrorEvent& error)
    {
        char text[256] = {};
        XGetErrorText(display, error.error_code, text, sizeof text);
        return std::string(text) + ", request " + RequestName(display, error.request_code) + " "
            + std::to_string(error.minor_code);
    }

} // namespace

X11ErrorWatch::X11ErrorWatch(Display* display)
    : display_(display)
{
    {
        const std::lock_guard lock(WatchedLock);
        Watched.push_back({ display, std::nullopt });
    }
    PutHandlerInFront();
}

X11ErrorWatch::~X11ErrorWatch()
{
    XSync(display_, False);
    const std::lock_guard lock(WatchedLock);
    const auto watched = FindWatched(display_);
    if (watched != Watched.end())
        Watched.erase(watched);
}

std::string X11ErrorWatch::FirstError() const
{
    XSync(display_, False);
    std::optional<XErrorEvent> error;
    {
        const std::lock_guard lock(WatchedLock);
        const auto watched = FindWatched(display_);
        if (watched != Watched.end())
            error = watched->firstError;
    }
    return error ? Describe(display_, *error) : std::string();
}

} // namespace Zobrel::Detail
