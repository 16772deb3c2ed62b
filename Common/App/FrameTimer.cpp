#include "Common/App/FrameTimer.h"

#include "Common/Core/Clock.h"

#include <algorithm>

namespace Zobrel {

namespace {

    class SystemFrameClock final : public FrameClock {
    public:
        std::uint64_t Now() override { return GetPerformanceCounter(); }
        std::uint64_t Frequency() override { return GetPerformanceFrequency(); }
        void SleepUntil(std::uint64_t counter) override { SleepUntilPerformanceCounter(counter); }
    };

} // namespace

FrameClock& GetSystemFrameClock()
{
    static SystemFrameClock clock;
    return clock;
}

FrameTimer::FrameTimer(FrameClock& clock)
    : clock_(clock)
    , lastTick_(clock.Now())
{
}

int FrameTimer::Tick()
{
    const std::uint64_t frequency = clock_.Frequency();
    const std::uint64_t now = hasFrameStart_ ? frameStart_ : clock_.Now();
    const std::uint64_t delta = now - lastTick_;
    const std::uint64_t ms = delta * 1000 / frequency;
    remainder_ += delta - ms * frequency / 1000;
    const std::uint64_t extra = remainder_ * 1000 / frequency;
    remainder_ %= frequency / 1000;
    lastTick_ = now;

    // The window moves on by exactly one second, so a late tick does not
    // shift the counting windows.
    if (windowStart_ == 0) {
        windowStart_ = now;
    } else if (now >= windowStart_ + frequency) {
        framesPerSecond_ = frameCount_;
        frameCount_ = 0;
        windowStart_ += frequency;
    } else {
        ++frameCount_;
    }
    return static_cast<int>(ms + extra);
}

bool FrameTimer::WaitForNextFrame()
{
    const std::uint64_t frequency = clock_.Frequency();
    const std::uint64_t period = frequency / static_cast<std::uint64_t>(targetRate_);
    // While no tick runs (an inactive window) the period counts from the last
    // frame start, so idle events are still paced instead of spinning a core.
    const std::uint64_t periodStart = hasFrameStart_ ? std::max(lastTick_, frameStart_) : lastTick_;
    const std::uint64_t deadline = periodStart + period;
    const std::uint64_t spin = frequency * SPIN_MICROSECONDS / 1'000'000;
    std::uint64_t now = clock_.Now();
    if (now + spin < deadline) {
        clock_.SleepUntil(deadline - spin);
        now = clock_.Now();
    }
    while (now < deadline)
        now = clock_.Now();
    frameStart_ = now;
    hasFrameStart_ = true;
    return true;
}

} // namespace Zobrel
