#pragma once

namespace Zobrel {

// An eight-channel stopwatch (channels taken modulo 8) that reports through
// the debug output. Starting returns 0; stopping returns the seconds since
// the channel's last start (or since counter 0 when it never started) and
// keeps the start, so a second stop measures from it again.
float ProfilingTimer(bool start, int channel);

} // namespace Zobrel
