#pragma once

namespace Zobrel::wxWidgets {

// GLib ends the process with SIGTRAP after a fatal message (an error, such as
// its "failed to allocate", or a warning made fatal), also inside the
// toolkit's start-up, before the program's own handlers exist. Install sends
// such messages through the engine's fatal error instead: the message, the
// crash report and exit status 1. Other messages are printed as GLib would.
class FatalGLibMessages {
public:
    // Before the toolkit starts; the program's first GLib call.
    static void Install();
};

} // namespace Zobrel::wxWidgets
