#include "Common/App/FrameTimer.h"

#include "Common/Core/Clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Zobrel {

namespace {

    class SystemFrameClock final : public FrameClock {
    public:
        std::uint64_t Now() override { return GetPerformanceCounter(); }
        std::uint64_t Frequency() override { return GetPerformanceFrequency(); }
        void SleepOneMillisecond() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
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
    std::uint64_t now = clock_.Now();
    const std::uint64_t elapsed = now - periodStart;
    if (elapsed < period && period - elapsed > frequency * 22 / 10000) {
        clock_.SleepOneMillisecond();
        return false;
    }
    const std::uint64_t deadline = periodStart + period;
    while (now < deadline)
        now = clock_.Now();
    frameStart_ = now;
    hasFrameStart_ = true;
    return true;
}

} // namespace Zobrel
