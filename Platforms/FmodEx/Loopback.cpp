/*
 * Holds the process-wide test hooks, a replacement clock and a receiver of rendered loopback
 * audio, both guarded by one mutex. LoopbackNow reads the replaced clock or else the steady clock,
 * and the millisecond clock is derived from it.
 */
#include "Platforms/FmodEx/Loopback.h"

#include <chrono>
#include <mutex>

namespace Zobrel::FmodEx {

namespace {

constexpr std::int64_t NANOSECONDS_PER_MILLISECOND = 1'000'000;

std::mutex hookMutex;
LoopbackClock replacedClock;
LoopbackSink sampleSink;

} // namespace

void SetLoopbackClock(LoopbackClock clock)
{
    std::lock_guard lock(hookMutex);
    replacedClock = std::move(clock);
}

void SetLoopbackSink(LoopbackSink sink)
{
    std::lock_guard lock(hookMutex);
    sampleSink = std::move(sink);
}

std::uint32_t GetClockMilliseconds()
{
    // Truncates twice: 5,000,000,000 ns gives 5000 ms, and past 32 bits the count wraps.
    return static_cast<std::uint32_t>(Detail::LoopbackNow() / NANOSECONDS_PER_MILLISECOND);
}

namespace Detail {

bool LoopbackClockReplaced()
{
    std::lock_guard lock(hookMutex);
    return static_cast<bool>(replacedClock);
}

std::int64_t LoopbackNow()
{
    LoopbackClock clock;
    {
        std::lock_guard lock(hookMutex);
        // Copied under the lock and called outside it, so a clock may itself set hooks.
        clock = replacedClock;
    }
    if (clock)
        return clock();
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

void DeliverLoopbackSamples(const float* samples, std::size_t frames)
{
    // The sink runs with the lock held, so it must not call SetLoopbackClock or SetLoopbackSink.
    std::lock_guard lock(hookMutex);
    if (sampleSink)
        sampleSink(samples, frames);
}

} // namespace Detail

} // namespace Zobrel::FmodEx
