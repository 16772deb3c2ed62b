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
    virtual void SleepOneMillisecond() = 0;
};

// The performance counter and a real 1 ms sleep.
FrameClock& GetSystemFrameClock();

// Paces frames to a target rate and measures the time between ticks in whole
// milliseconds, carrying the fractions so that the reported times add up to
// the real time.
class FrameTimer {
public:
    static constexpr int DEFAULT_TARGET_RATE = 100;

    explicit FrameTimer(FrameClock& clock = GetSystemFrameClock());

    // Milliseconds since the previous tick, measured to the start of the
    // current frame once frames are paced.
    int Tick();
    // True when the next frame may begin. While more than 2.2 ms of the
    // period remain it sleeps 1 ms and answers false; otherwise it waits out
    // the rest of the period.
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
