#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace Zobrel {

// Thrown in place of ending the process by a panic that the engine's own
// code raises under a PanicRecovery; what() is the panic's text.
class RecoveredPanic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Some outside input cannot be repaired by the player from inside the game (a
// saved game that a later release no longer understands): ending the program
// would lock them out at every start. The reader of such input holds one of
// these, catches RecoveredPanic and answers "nothing"; what it built so far is
// unwound with the exception.
//
// Only the reader's own code is recovered: while code it does not control
// runs under it (a script callback, marked by a Suspension), panics are fatal
// again. A script's frames cannot be unwound by an exception, and a panic
// that a script caused is the script's fatal error, not the input's. Panics
// on other threads stay fatal too.
class PanicRecovery {
public:
    PanicRecovery()
        : outer_(recovering)
    {
        recovering = true;
    }
    ~PanicRecovery() { recovering = outer_; }
    PanicRecovery(const PanicRecovery&) = delete;
    PanicRecovery& operator=(const PanicRecovery&) = delete;

    // Marks a script call (or any code a recovery must not unwind) for as
    // long as it lives; a recovery made inside it recovers again.
    // (Inline: every script callback holds one.)
    class Suspension {
    public:
        Suspension()
            : outer_(recovering)
        {
            recovering = false;
        }
        ~Suspension() { recovering = outer_; }
        Suspension(const Suspension&) = delete;
        Suspension& operator=(const Suspension&) = delete;

    private:
        bool outer_;
    };

    // True when a panic on the calling thread may be thrown rather than end
    // the program: a recovery is the innermost mark and no exception is
    // already unwinding (a second one would terminate).
    static bool CanRecover() { return recovering && std::uncaught_exceptions() == 0; }

private:
    static inline thread_local bool recovering = false;
    bool outer_;
};

} // namespace Zobrel
