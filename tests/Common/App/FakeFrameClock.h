#pragma once

#include "Common/App/FrameTimer.h"

#include <algorithm>
#include <cstdint>

namespace VandrilTest {

// A 10 MHz clock that moves only when told to; a sleep moves it to the
// sleep's end and each read by `stepPerRead` (so a busy wait ends).
class FakeFrameClock final : public Zobrel::FrameClock {
public:
    static constexpr std::uint64_t COUNTS_PER_MILLISECOND = 10'000;

    std::uint64_t Now() override
    {
        now += stepPerRead;
        return now;
    }
    std::uint64_t Frequency() override { return COUNTS_PER_MILLISECOND * 1000; }
    void SleepUntil(std::uint64_t counter) override
    {
        ++sleeps;
        lastSleepEnd = counter;
        now = std::max(now, counter);
    }

    void AdvanceMicroseconds(std::uint64_t microseconds) { now += microseconds * 10; }

    std::uint64_t now = 1'000'000;
    std::uint64_t stepPerRead = 0;
    int sleeps = 0;
    std::uint64_t lastSleepEnd = 0;
};

} // namespace VandrilTest
