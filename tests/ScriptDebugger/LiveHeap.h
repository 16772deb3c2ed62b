#pragma once

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator statistics (its header is not shipped with
// every compiler, the function always is).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace Kelvash::Testing {

// Bytes the process holds on its heap right now, from the allocator itself
// (the sanitizer's when it replaces the C library's), so that a test can
// bound what an operation keeps without counting pages nobody uses.
inline std::size_t LiveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace Kelvash::Testing
