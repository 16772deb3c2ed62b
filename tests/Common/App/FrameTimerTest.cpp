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

TEST(FrameTimerTest, SleepsWhileMoreThanTheSpinMarginRemains)
{
    FakeFrameClock clock;
    FrameTimer timer(clock);
    clock.AdvanceMicroseconds(7'700); // 2.3 ms of the 10 ms period left
    EXPECT_FALSE(timer.WaitForNextFrame());
    EXPECT_EQ(1, clock.sleeps);

    FakeFrameClock spinClock;
    FrameTimer spinTimer(spinClock);
    spinClock.AdvanceMicroseconds(7'900); // 2.1 ms left: spun out, no sleep
    spinClock.stepPerRead = 1'000;
    EXPECT_TRUE(spinTimer.WaitForNextFrame());
    EXPECT_EQ(0, spinClock.sleeps);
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
    idleClock.AdvanceMicroseconds(1'000);
    EXPECT_FALSE(idleTimer.WaitForNextFrame());
}

} // namespace
