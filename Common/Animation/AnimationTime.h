#pragma once

// Animation runs on a fixed time base of 20 frames per second; times are whole
// milliseconds. These are the only conversions between the two scales, so the
// timeline, the animators and the key hooks always agree on which frame a time
// belongs to.

namespace Zobrel {

constexpr int AnimationFrameRate = 20;

// The fractional frame at which an animator evaluates its keys. The product is
// taken in 32 bits and scaled by the single-precision 0.001, which lies a hair
// above 1/1000, so a multiple of 50 ms never lands below its whole frame.
inline float GetFractionalFrame(int timeMs)
{
    // Wrapping multiplication: a time so large that the product overflows still
    // gives a defined frame instead of undefined behaviour.
    const int scaled = static_cast<int>(static_cast<unsigned>(timeMs) * static_cast<unsigned>(AnimationFrameRate));
    return static_cast<float>(scaled) * 0.001f;
}

// The whole frame that contains a time, truncated toward zero.
inline int GetFrameOfTime(int timeMs)
{
    return static_cast<int>(static_cast<long long>(timeMs) * AnimationFrameRate / 1000);
}

inline int GetTimeOfFrame(int frame)
{
    return static_cast<int>(static_cast<long long>(frame) * 1000 / AnimationFrameRate);
}

// Start time of the frame that contains a time.
inline int GetFrameStartTime(int timeMs)
{
    return GetTimeOfFrame(GetFrameOfTime(timeMs));
}

} // namespace Zobrel
