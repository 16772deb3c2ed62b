#pragma once

namespace Zobrel {

// How the stretch from one key to the next is filled. A key stores this as a
// plain 32-bit word and keeps any other value unchanged; such a key simply
// yields no value on its segment.
enum class KeyInterpolation : unsigned {
    Linear = 0,
    Step = 1,
    CatmullRom = 2,       // outer neighbours clamped to the first and last key
    CatmullRomLooped = 3, // outer neighbours wrapped around
};

constexpr unsigned ToAttributes(KeyInterpolation interpolation)
{
    return static_cast<unsigned>(interpolation);
}

} // namespace Zobrel
