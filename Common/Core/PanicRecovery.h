#pragma once

#include <stdexcept>
#include <string>

namespace Zobrel {

// Thrown in place of ending the process by a panic raised while a
// PanicRecovery lives on the same thread; what() is the panic's text.
class RecoveredPanic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Some outside input cannot be repaired by the player from inside the game (a
// saved game that a later release no longer understands): ending the program
// would lock them out at every start. The reader of such input holds one of
// these, catches RecoveredPanic and answers "nothing"; what it built so far is
// unwound with the exception. Panics on other threads stay fatal.
class PanicRecovery {
public:
    PanicRecovery();
    ~PanicRecovery();
    PanicRecovery(const PanicRecovery&) = delete;
    PanicRecovery& operator=(const PanicRecovery&) = delete;

    // True when a panic on the calling thread may be thrown rather than end
    // the program: a recovery is alive and no exception is already unwinding
    // (a second one would terminate).
    static bool CanRecover();
};

} // namespace Zobrel
