#include "Common/App/FrameTimer.h"

#include "FakeFrameClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Zobrel::FrameTimer;
using VandrilTest::FakeFrameClock;

std::vector<int> TicksEvery(FakeFrameClock& clock, FrameTimer& timer, std::uint64_t microseconds, int count)
{
    std::vector<int> reported;
    for (int i = 0; i < count; ++i) {
        clock.AdvanceMicroseconds(microseconds);
        reported.push_back(timer.Tick());
    }
    return reported;
}

TEST(FrameTimerTest, CarriesFractionsSoReportedTimeFollowsRealTime)
{
    FakeFrameClock clock;
    FrameTimer timer(clock);
    EXPECT_EQ((std::vector<int> { 10, 11, 10, 11 }), TicksEvery(clock, timer, 10'500, 4));

    FakeFrameClock shortClock;
    FrameTimer shortTimer(shortClock);
    // Under a millisecond reports 0; the fraction comes back once it adds up.
    EXPECT_EQ((std::vector<int> { 0, 0, 1 }), TicksEvery(shortClock, shortTimer, 400, 3));
}

TEST(FrameTimerTest, CountsFramesPerSecondFromTheSecondWindowOn)
{
    FakeFrameClock clock;
    FrameTimer timer(clock);
    TicksEvery(clock, timer, 10'000, 100);
    EXPECT_EQ(0, timer.GetFps());
    TicksEvery(clock, timer, 10'000, 1);
    EXPECT_EQ(99, timer.GetFps());
}

constexpr std::uint64_t PERIOD = 10 * FakeFrameClock::COUNTS_PER_MILLISECOND;
constexpr std::uint64_t SPIN = FrameTimer::SPIN_MICROSECONDS * FakeFrameClock::COUNTS_PER_MILLISECOND / 1000;

TEST(FrameTimerTest, SleepsToJustShortOfTheFrameAndSpinsOnlyTheRest)
{
    struct Case {
        const char* what;
        std::uint64_t elapsedMicroseconds;
        int sleeps;
    };
    const Case cases[] = {
        { "most of the period left: one sleep, no 1 ms steps", 1'000, 1 },
        { "2.1 ms left, once spun through: now slept", 7'900, 1 },
        { "inside the spin margin: spun, not slept", 9'950, 0 },
        { "the period over: begins at once", 12'000, 0 },
    };
    for (const Case& test : cases) {
        FakeFrameClock clock;
        FrameTimer timer(clock);
        const std::uint64_t deadline = clock.now + PERIOD;
        clock.AdvanceMicroseconds(test.elapsedMicroseconds);
        const std::uint64_t start = clock.now;
        clock.stepPerRead = 10; // 1 us a read
        EXPECT_TRUE(timer.WaitForNextFrame()) << test.what;
        EXPECT_EQ(test.sleeps, clock.sleeps) << test.what;
        if (test.sleeps)
            EXPECT_EQ(deadline - SPIN, clock.lastSleepEnd) << test.what;
        // The frame begins at the deadline, never before it, and the spin
        // read the clock at most once a microsecond of the margin.
        EXPECT_GE(clock.now, std::max(deadline, start)) << test.what;
        EXPECT_LE(clock.now, std::max(deadline, start) + 20) << test.what;
    }
}

TEST(FrameTimerTest, TickMeasuresToTheFrameStartAndPacesFromIt)
{
    FakeFrameClock clock;
    FrameTimer timer(clock);
    clock.AdvanceMicroseconds(12'000);
    ASSERT_TRUE(timer.WaitForNextFrame());
    clock.AdvanceMicroseconds(3'000); // work done inside the frame
    EXPECT_EQ(12, timer.Tick());

    // With no tick (an inactive window) the next frame still waits a period
    // after the last frame start instead of starting at once.
    FakeFrameClock idleClock;
    FrameTimer idleTimer(idleClock);
    idleClock.AdvanceMicroseconds(30'000);
    ASSERT_TRUE(idleTimer.WaitForNextFrame());
    const std::uint64_t frameStart = idleClock.now;
    idleClock.AdvanceMicroseconds(1'000);
    idleClock.stepPerRead = 10;
    ASSERT_TRUE(idleTimer.WaitForNextFrame());
    EXPECT_EQ(frameStart + PERIOD - SPIN, idleClock.lastSleepEnd);
}

} // namespace
