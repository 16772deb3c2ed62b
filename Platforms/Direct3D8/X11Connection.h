#pragma once

#include <X11/Xlib.h>

namespace Zobrel::Detail {

// XOpenDisplay on the default display. A connection attempt can be refused
// now and then by a busy server, so a few attempts are made; none when
// DISPLAY names no display.
Display* OpenDisplay();

} // namespace Zobrel::Detail
