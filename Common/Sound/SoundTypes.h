#pragma once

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

enum SoundGroupType {
    SOUND_GROUP_MASTER = 0,
    SOUND_GROUP_MUSIC,
    SOUND_GROUP_MUSIC_SUB_0,
    SOUND_GROUP_MUSIC_SUB_1,
    SOUND_GROUP_AMBIENT,
    SOUND_GROUP_AMBIENT_SUB_0,
    SOUND_GROUP_AMBIENT_SUB_1,
    SOUND_GROUP_SFX,
    SOUND_GROUP_SFX_SUB_0,
    SOUND_GROUP_SFX_SUB_1,
    SOUND_GROUP_SFX_SUB_2,
    SOUND_GROUP_SFX_SUB_3,
    SOUND_GROUP_SFX_SUB_4,
    SOUND_GROUP_SFX_SUB_5,
    SOUND_GROUP_UI,
    SOUND_GROUP_UI_SUB_0,
    SOUND_GROUP_UI_SUB_1,
    SOUND_GROUP_MAX,
};

} // namespace Zobrel
