/*
 * Reads the monotonic clock as a 10 MHz counter and as 32-bit milliseconds, and sleeps until an
 * absolute counter value on that same clock. It also reads the wall clock as local calendar
 * fields. The counter and the sleep share one frequency, so a deadline built from the counter
 * converts back to a timespec exactly.
 */
#include "Common/Core/Clock.h"

#include <cerrno>
#include <sys/time.h>
#include <time.h>

namespace Zobrel {

namespace {

    constexpr std::uint64_t COUNTER_FREQUENCY = 10'000'000;

    timespec MonotonicNow()
    {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return now;
    }

} // namespace

std::uint64_t GetPerformanceCounter()
{
    const timespec now = MonotonicNow();
    // Each tick is 100 ns: 2 s and 350 ns read as 20,000,003, with the last 50 ns dropped.
    return static_cast<std::uint64_t>(now.tv_sec) * COUNTER_FREQUENCY
        + static_cast<std::uint64_t>(now.tv_nsec) / (1'000'000'000 / COUNTER_FREQUENCY);
}

std::uint64_t GetPerformanceFrequency()
{
    return COUNTER_FREQUENCY;
}

void SleepUntilPerformanceCounter(std::uint64_t counter)
{
    timespec deadline {};
    deadline.tv_sec = static_cast<time_t>(counter / COUNTER_FREQUENCY);
    deadline.tv_nsec = static_cast<long>(counter % COUNTER_FREQUENCY * (1'000'000'000 / COUNTER_FREQUENCY));
    // A signal interrupts the sleep with EINTR; retrying with the same absolute deadline resumes
    // it.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

std::uint32_t GetTickCount()
{
    const timespec now = MonotonicNow();
    // Wraps to 0 about every 49.7 days.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000);
}

LocalDateTime GetLocalDateTime()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local {};
    localtime_r(&now.tv_sec, &local);
    // tm_year counts from 1900 and tm_mon from 0; the milliseconds come from the realtime
    // nanoseconds.
    return LocalDateTime {
        static_cast<std::uint16_t>(local.tm_year + 1900),
        static_cast<std::uint16_t>(local.tm_mon + 1),
        static_cast<std::uint16_t>(local.tm_wday),
        static_cast<std::uint16_t>(local.tm_mday),
        static_cast<std::uint16_t>(local.tm_hour),
        static_cast<std::uint16_t>(local.tm_min),
        static_cast<std::uint16_t>(local.tm_sec),
        static_cast<std::uint16_t>(now.tv_nsec / 1'000'000),
    };
}

} // namespace Zobrel
