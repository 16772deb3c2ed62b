#pragma once

#include "Common/Storage/Stream.h"

namespace Zobrel {

// Binary archives hold a zero byte among their first four; text never does.
// The stream's position does not move.
inline bool IsBinaryArchive(Stream& stream)
{
    char head[4];
    if (stream.Read(head, 4, false) != 4)
        return false;
    for (char byte : head) {
        if (byte == 0)
            return true;
    }
    return false;
}

} // namespace Zobrel
