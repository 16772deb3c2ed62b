#pragma once

#include <cstdint>

namespace Zobrel {

// Where the frame timer reads the time and how it waits; the program uses
// the performance counter, tests a clock they move by hand.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    virtual std::uint64_t Now() = 0;
    virtual std::uint64_t Frequency() = 0;
    // Sleeps until the counter reaches `counter` (at once when it has); it
    // may wake a little late, never early.
    virtual void SleepUntil(std::uint64_t counter) = 0;
};

// The performance counter and an absolute sleep on the same monotonic clock.
FrameClock& GetSystemFrameClock();

// Paces frames to a target rate and measures the time between ticks in whole
// milliseconds, carrying the fractions so that the reported times add up to
// the real time.
class FrameTimer {
public:
    static constexpr int DEFAULT_TARGET_RATE = 100;
    static constexpr int SPIN_MICROSECONDS = 100;

    explicit FrameTimer(FrameClock& clock = GetSystemFrameClock());

    // Milliseconds since the previous tick, measured to the start of the
    // current frame once frames are paced.
    int Tick();
    // Waits until the next frame may begin, a period after the previous
    // one, and answers true. It sleeps to just short of that moment and
    // spins only through the last SPIN_MICROSECONDS, which covers the
    // scheduler's wake-up delay without keeping a core busy.
    bool WaitForNextFrame();
    // Ticks counted in the last completed second; 0 during the first one.
    int GetFps() const { return framesPerSecond_; }

private:
    FrameClock& clock_;
    std::uint64_t lastTick_;
    std::uint64_t remainder_ = 0;
    std::uint64_t windowStart_ = 0;
    int frameCount_ = 0;
    int framesPerSecond_ = 0;
    std::uint64_t frameStart_ = 0;
    int targetRate_ = DEFAULT_TARGET_RATE;
    bool hasFrameStart_ = false;
};

} // namespace Zobrel
