#pragma once

#include <X11/Xlib.h>

namespace Zobrel::Detail {

// XOpenDisplay on the default display. A connection attempt can be refused
// now and then by a busy server, so a few attempts are made; none when
// DISPLAY names no display.
//
// On the main thread only. Xlib keeps its global lock while a new connection
// waits for the server's answer, and the toolkit, on the main thread, takes
// that lock while it holds the server grabbed (as it starts, and whenever the
// desktop's settings manager changes): a grabbed server answers no other
// client, so a connection opened on another thread at that moment would wait
// for the grab's end while the toolkit waits for the lock. Threads that need
// a connection of their own are handed one opened here.
Display* OpenDisplay();

} // namespace Zobrel::Detail
