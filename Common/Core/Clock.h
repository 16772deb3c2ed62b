#pragma once

#include <cstdint>

namespace Zobrel {

// A monotonic high-resolution counter and its ticks per second. The counter
// runs at a fixed 10 MHz, so 32-bit differences wrap no sooner than the
// profiling code expects.
std::uint64_t GetPerformanceCounter();
std::uint64_t GetPerformanceFrequency();
// Sleeps until the counter reaches `counter`: an absolute sleep on the
// counter's own clock, so it never ends early and does not drift.
void SleepUntilPerformanceCounter(std::uint64_t counter);

// Monotonic milliseconds, truncated to 32 bits.
std::uint32_t GetTickCount();

struct LocalDateTime {
    std::uint16_t year;
    std::uint16_t month; // 1..12
    std::uint16_t dayOfWeek; // 0 is Sunday
    std::uint16_t day;
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
    std::uint16_t milliseconds;
};

LocalDateTime GetLocalDateTime();

} // namespace Zobrel
