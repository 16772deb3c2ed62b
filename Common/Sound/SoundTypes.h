#pragma once

#include "Common/Animation/AnimatedEnumerations.h" // SoundGroupType, which animators key

#include <cstdint>

namespace Zobrel {

// Names one playing sound: bits 0-3 the channel slot, bits 4-31 the
// generation it was created in. 0 is no sound.
using SoundHandle = std::uint32_t;

// Advances `generation` and makes the handle of `slot` from it. A
// generation whose low 28 bits are zero is skipped: it would give a handle
// equal to its bare slot index, or 0 for slot 0.
inline SoundHandle MakeSoundHandle(std::uint32_t& generation, int slot)
{
    do {
        ++generation;
    } while ((generation & 0x0FFFFFFFu) == 0);
    return (generation << 4) | static_cast<SoundHandle>(slot);
}

} // namespace Zobrel
