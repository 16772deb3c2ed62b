#pragma once

namespace Zobrel {

// Sets aside address space that a fatal error gives back before its report
// is made, so that running out of memory can still be reported. Call it once
// at program start; the block is never touched and costs no memory.
void ReserveMemoryForFatalErrors();

// Gives the reserve back (any thread; later calls do nothing). The fatal
// paths call it first.
void ReleaseFatalErrorReserve();

} // namespace Zobrel
