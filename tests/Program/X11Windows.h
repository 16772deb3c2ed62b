#pragma once

#include "ProgramDriver.h"

#include <X11/Xlib.h>

#include <string>

namespace VandrilTest {

// The first top-level window titled `title` that is mapped, waiting up to
// `timeout` (as in the normal build; see AllowedWait); 0 when none appears.
Window WaitForWindow(Display* display, const std::string& title, milliseconds timeout);

// An area of the screen, in pixels of the root window.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where the window lies on the screen; empty when it does not exist.
ScreenArea WindowArea(Display* display, Window window);

// The child of the root that holds the window: a window manager's frame
// around it, or the window itself when nothing manages it.
Window TopLevelAncestor(Display* display, Window window);

// Asks the window to close as a window manager would (WM_DELETE_WINDOW).
void SendDeleteWindow(Display* display, Window window);

// Puts the pointer at (x, y) of the window, as a player moving the mouse.
void MovePointer(Display* display, Window window, int x, int y);

} // namespace VandrilTest
