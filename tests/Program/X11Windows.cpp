/*
 * Helpers for tests that inspect the program's windows through an Xlib connection. They find a
 * viewable window by its exact title, read its area in root coordinates, climb to the top-level
 * window under the root, ask a window to close and move the pointer.
 */
#include "X11Windows.h"
#include "tests/support/Waits.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <thread>

namespace VandrilTest {

namespace {

    bool IsMappedWithTitle(Display* display, Window window, const std::string& title)
    {
        XWindowAttributes attributes {};
        // IsViewable needs the window and every ancestor mapped. A window without a name makes
        // XFetchName fail or leave name null.
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
            return false;
        char* name = nullptr;
        if (!XFetchName(display, window, &name) || !name)
            return false;
        const bool same = title == name;
        XFree(name);
        return same;
    }

    // GTK may put its frame window between the root and the client.
    Window FindTitled(Display* display, Window parent, const std::string& title, int depth)
    {
        Window root = 0;
        Window ignored = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, parent, &root, &ignored, &children, &count))
            return 0;
        Window found = 0;
        // The search is depth first. With depth 1 from the root, each child of the root is
        // checked, then that child's own children with depth 0.
        for (unsigned i = 0; i < count && !found; ++i) {
            if (IsMappedWithTitle(display, children[i], title))
                found = children[i];
            else if (depth > 0)
                found = FindTitled(display, children[i], title, depth - 1);
        }
        if (children)
            XFree(children);
        return found;
    }

} // namespace

Window WaitForWindow(Display* display, const std::string& title, milliseconds timeout)
{
    const VandrilTest::WaitDeadline deadline(timeout);
    do {
        // The do-while searches at least once, even with a timeout already passed. A result of 0
        // means no window appeared.
        if (Window window = FindTitled(display, DefaultRootWindow(display), title, 1))
            return window;
        std::this_thread::sleep_for(milliseconds(50));
    } while (!deadline.Passed());
    return 0;
}

ScreenArea WindowArea(Display* display, Window window)
{
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    ScreenArea area { 0, 0, attributes.width, attributes.height };
    Window child = 0;
    // Translating the window's origin to the root gives its position on screen, with the parents'
    // offsets included.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &area.x, &area.y, &child);
    return area;
}

Window TopLevelAncestor(Display* display, Window window)
{
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return window;
        if (children)
            XFree(children);
        // Stops at the root's direct child, such as a frame around a client. A failed query
        // returns the window reached so far.
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

void SendDeleteWindow(Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask, the event goes to the client that created the window, as a close request
    // from a window manager does.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

void MovePointer(Display* display, Window window, int x, int y)
{
    XWarpPointer(display, 0, window, 0, 0, 0, 0, x, y);
    XSync(display, False);
}

} // namespace VandrilTest
