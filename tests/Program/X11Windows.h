#pragma once

#include "ProgramDriver.h"

#include <X11/Xlib.h>

#include <string>

namespace VandrilTest {

// The first top-level window titled `title` that is mapped, waiting up to
// `timeout`; 0 when none appears.
Window WaitForWindow(Display* display, const std::string& title, milliseconds timeout);

// Asks the window to close as a window manager would (WM_DELETE_WINDOW).
void SendDeleteWindow(Display* display, Window window);

// Puts the pointer at (x, y) of the window, as a player moving the mouse.
void MovePointer(Display* display, Window window, int x, int y);

} // namespace VandrilTest
