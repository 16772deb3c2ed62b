#include "Common/Core/FatalErrorReserve.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>

namespace Zobrel {

namespace {

// Enough for the report's own allocations, a thread's stack and the
// fonts of the dialog.
constexpr std::size_t FATAL_ERROR_RESERVE_BYTES = 128u << 20;
std::atomic<void*> FatalErrorReserve { nullptr };

} // namespace

void ReserveMemoryForFatalErrors()
{
    if (!FatalErrorReserve.load())
        FatalErrorReserve = std::malloc(FATAL_ERROR_RESERVE_BYTES);
}

void ReleaseFatalErrorReserve() { std::free(FatalErrorReserve.exchange(nullptr)); }

} // namespace Zobrel
