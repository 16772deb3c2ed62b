/*
 * Wraps memcpy, memmove and memset so that a count of zero returns before its pointers reach the C
 * library.
 */
#pragma once

#include <cstddef>
#include <cstring>

namespace Zobrel {

inline void CopyBytes(void* destination, const void* source, std::size_t count)
{
    if (count)
        std::memcpy(destination, source, count);
}

inline void MoveBytes(void* destination, const void* source, std::size_t count)
{
    if (count)
        std::memmove(destination, source, count);
}

inline void FillBytes(void* destination, std::size_t count, int value)
{
    // Only the low byte is written: 0x1FF fills with 0xFF.
    if (count)
        std::memset(destination, value & 0xFF, count);
}

inline void ZeroBytes(void* destination, std::size_t count)
{
    FillBytes(destination, count, 0);
}

} // namespace Zobrel
