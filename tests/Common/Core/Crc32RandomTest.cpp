#include "Common/Core/Clock.h"
#include "Common/Core/Crc32.h"
#include "Common/Core/DebugOutput.h"
#include "Common/Core/DetachedTask.h"
#include "Common/Core/Platform.h"
#include "Common/Core/ProfilingTimer.h"
#include "Common/Core/Random.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <unistd.h>

using namespace Zobrel;

namespace {

TEST(Crc32Test, MatchesTheStandardChecksum)
{
    EXPECT_EQ(Crc32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32(0x1234u, "abc", 0), 0x1234u);

    unsigned char bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7);
    EXPECT_EQ(Crc32(0, bytes, 256), crc32(0, bytes, 256));
    // A checksum continues where the previous one stopped.
    EXPECT_EQ(Crc32(Crc32(0, bytes, 100), bytes + 100, 156), Crc32(0, bytes, 256));
}

TEST(Crc32Test, StringsFoldCaseOnRequest)
{
    EXPECT_EQ(Crc32String(0, "ABC", true), Crc32(0, "abc", 3));
    EXPECT_EQ(Crc32String(0, "ABC", false), Crc32(0, "ABC", 3));
    EXPECT_EQ(Crc32String(0, "\xE9", true), Crc32(0, "\xE9", 1));
    EXPECT_EQ(Crc32String(5, "", false), 5u);
}

TEST(RandomTest, GeneratorSequenceAndSlots)
{
    SetRand(0, 0);
    EXPECT_EQ(Rand(), 38);
    EXPECT_EQ(Rand(), 7719);
    EXPECT_EQ(Rand(), 54006);

    SetRand(0, 8); // slot 8 is slot 0
    EXPECT_EQ(Rand(), 38);

    SetRand(0, 3);
    SetRand(0, 0);
    EXPECT_EQ(RandomInt(100000, 3), 38);
    EXPECT_EQ(RandomInt(0, 0), 0);
    EXPECT_EQ(Rand(), 7719); // RandomInt(0) still drew
}

TEST(RandomTest, RangesIncludeBothEnds)
{
    // States whose next output is 0 and 65535 (0xB9B33155 is the inverse of
    // the multiplier modulo 2^32).
    SetRand((0u - 2531011u) * 0xB9B33155u, 1);
    EXPECT_EQ(RandomFloat(1), 0.0f);
    SetRand((0xFFFF0000u - 2531011u) * 0xB9B33155u, 1);
    EXPECT_EQ(RandomFloat(1), 1.0f);

    SetRand(0, 2);
    for (int i = 0; i < 1000; ++i) {
        const int value = RandomInt(10, 2);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 10);
    }
}

TEST(ProfilingTimerTest, ReportsThroughTheDebugOutput)
{
    DebugCapture capture;
    EXPECT_EQ(ProfilingTimer(true, 9), 0.0f);
    const float seconds = ProfilingTimer(false, 1);
    EXPECT_GE(seconds, 0.0f);
    const std::string text = capture.Text();
    EXPECT_EQ(text.rfind("Start profiling, channel 1\nStop profiling, channel 1. Time: ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 3), " s\n");
}

TEST(ClockTest, CounterIsMonotonicAtTenMegahertz)
{
    EXPECT_EQ(GetPerformanceFrequency(), 10'000'000u);
    const auto first = GetPerformanceCounter();
    EXPECT_LE(first, GetPerformanceCounter());
    const LocalDateTime now = GetLocalDateTime();
    EXPECT_GE(now.year, 2020);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_EQ(GetCurrentPlatform(), PLATFORM_LINUX);
}

TEST(ClockTest, SleepUntilACounterValueNeverEndsBeforeIt)
{
    // A fraction of a millisecond past a whole one, so a sleep that rounded
    // the deadline down would end early.
    const std::uint64_t deadline = GetPerformanceCounter() + 30'000 + 4'321;
    SleepUntilPerformanceCounter(deadline);
    EXPECT_GE(GetPerformanceCounter(), deadline);
}

TEST(ClockTest, SleepUntilACounterValueLongPastReturnsAtOnce)
{
    // Half the machine's uptime ago: a sleep that took the distance as a
    // duration would sleep for minutes, one that wrapped it for ever.
    const std::uint64_t longPast = GetPerformanceCounter() / 2;
    DetachedTask<bool> sleep(
        [longPast] {
            SleepUntilPerformanceCounter(longPast);
            return true;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(sleep.TakeInTime());
}

std::atomic<int> SignalsDuringSleep { 0 };

extern "C" void CountSignal(int) { ++SignalsDuringSleep; }

TEST(ClockTest, SignalsDuringTheSleepDoNotEndItEarly)
{
    // Without SA_RESTART: each signal interrupts the sleep with EINTR.
    struct sigaction counting { };
    counting.sa_handler = &CountSignal;
    sigemptyset(&counting.sa_mask);
    struct sigaction previous { };
    ASSERT_EQ(0, sigaction(SIGUSR2, &counting, &previous));
    // A kernel timer signals this very thread every 10 ms, however busy the
    // machine is.
    sigevent event {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGUSR2;
    event._sigev_un._tid = gettid();
    timer_t timer {};
    ASSERT_EQ(0, timer_create(CLOCK_MONOTONIC, &event, &timer));
    const itimerspec every10Milliseconds { { 0, 10'000'000 }, { 0, 10'000'000 } };
    timer_settime(timer, 0, &every10Milliseconds, nullptr);

    const std::uint64_t deadline = GetPerformanceCounter() + 2'000'000;
    SleepUntilPerformanceCounter(deadline);
    const std::uint64_t woken = GetPerformanceCounter();

    timer_delete(timer);
    signal(SIGUSR2, SIG_IGN); // drops a signal still pending
    sigaction(SIGUSR2, &previous, nullptr);
    EXPECT_GT(SignalsDuringSleep, 0);
    EXPECT_GE(woken, deadline);
}

} // namespace
