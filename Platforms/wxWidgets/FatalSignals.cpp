#include "Platforms/wxWidgets/FatalSignals.h"

#include "Common/Core/Fatal.h"

#include <csignal>
#include <iterator>

namespace Zobrel::wxWidgets {

namespace {

struct FatalSignal {
    int number;
    const char* name;
    struct sigaction next;
};

FatalSignal Handled[] = {
    { SIGSEGV, "SIGSEGV", {} },
    { SIGBUS, "SIGBUS", {} },
    { SIGFPE, "SIGFPE", {} },
    { SIGILL, "SIGILL", {} },
    // Not one of wxWidgets' own, and last: GLib and GTK raise it when they
    // give up (out of memory, for one).
    { SIGTRAP, "SIGTRAP", {} },
};

volatile std::sig_atomic_t Caught = 0;

extern "C" void NoteFatalSignal(int signal, siginfo_t* info, void* context)
{
    // The fatal error path raises SIGTRAP itself for a tracer that passes it
    // on (strace); that error's own report goes on.
    if (signal == SIGTRAP && FatalErrorRaised)
        return;
    for (const FatalSignal& handled : Handled) {
        if (handled.number != signal)
            continue;
        Caught = signal;
        if (handled.next.sa_flags & SA_SIGINFO)
            handled.next.sa_sigaction(signal, info, context);
        else if (handled.next.sa_handler != SIG_DFL && handled.next.sa_handler != SIG_IGN)
            handled.next.sa_handler(signal);
        else {
            // Nobody else handles it: the default action ends the process.
            std::signal(signal, SIG_DFL);
            std::raise(signal);
        }
        return;
    }
}

} // namespace

void FatalSignals::Install()
{
    // A second round would put the noting handler in front of itself.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (FatalSignal& handled : Handled) {
        struct sigaction noting { };
        noting.sa_sigaction = &NoteFatalSignal;
        noting.sa_flags = SA_SIGINFO;
        sigemptyset(&noting.sa_mask);
        sigaction(handled.number, &noting, &handled.next);
    }
    // wxWidgets leaves SIGTRAP alone: it takes the way of SIGSEGV.
    FatalSignal& trap = Handled[std::size(Handled) - 1];
    if (trap.next.sa_handler == SIG_DFL && !(trap.next.sa_flags & SA_SIGINFO))
        trap.next = Handled[0].next;
}

const char* FatalSignals::CaughtName()
{
    for (const FatalSignal& handled : Handled)
        if (handled.number == Caught)
            return handled.name;
    return nullptr;
}

} // namespace Zobrel::wxWidgets
