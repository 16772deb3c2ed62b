#pragma once

namespace Zobrel::wxWidgets {

// wxWidgets turns SIGSEGV, SIGBUS, SIGFPE and SIGILL into OnFatalException
// without saying which one arrived. Once its handlers are in place, Install
// puts a handler in front of each that notes the signal and passes it on,
// so that the crash report can name it. SIGTRAP, which wxWidgets leaves to
// its default action (the end of the process by the signal), goes the same
// way.
class FatalSignals {
public:
    static void Install();

    // The name ("SIGSEGV") of the fatal signal being handled; null when none
    // arrived (an exception that was no signal).
    static const char* CaughtName();
};

} // namespace Zobrel::wxWidgets
