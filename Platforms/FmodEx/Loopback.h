#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Zobrel::FmodEx {

// Systems without an output device render their mix through OpenAL Soft's
// loopback device from FMOD_System_Update, for the time elapsed since the
// previous update, so that channels still advance and end.

constexpr int LOOPBACK_RATE = 44100;

// A stall renders at most this much audio in one update.
constexpr int MAX_LOOPBACK_FRAMES_PER_UPDATE = LOOPBACK_RATE;

// Monotonic time in nanoseconds.
using LoopbackClock = std::function<std::int64_t()>;

// Replaces the loopback clock of every system initialised afterwards and
// makes those systems find no output device, as on a machine without one.
// An empty clock restores the steady clock and the default device.
void SetLoopbackClock(LoopbackClock clock);

// The sound layer's clock in milliseconds, truncated to 32 bits: the
// replaced loopback clock when there is one, else the steady clock. Timing
// the engine keeps beside the mix reads it, so tests move both at once.
std::uint32_t GetClockMilliseconds();

// Receives every block the loopback device renders: interleaved stereo
// floats, `frames` frames.
using LoopbackSink = std::function<void(const float* samples, std::size_t frames)>;
void SetLoopbackSink(LoopbackSink sink);

namespace Detail {
bool LoopbackClockReplaced();
std::int64_t LoopbackNow();
void DeliverLoopbackSamples(const float* samples, std::size_t frames);
} // namespace Detail

} // namespace Zobrel::FmodEx
