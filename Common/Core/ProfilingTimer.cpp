/*
 * Each channel keeps one reading of the performance counter in a file-local array; a stop turns
 * the ticks since that reading into seconds by dividing by the counter's frequency.
 */
#include "Common/Core/ProfilingTimer.h"

#include "Common/Core/Clock.h"
#include "Common/Core/DebugOutput.h"
#include "Common/Core/Strings.h"

#include <cstdint>

namespace Zobrel {

namespace {

    std::uint64_t StartTimes[8];

} // namespace

float ProfilingTimer(bool start, int channel)
{
    // The mask folds any int into 0..7, negative ones too: channel -1 uses slot 7, channel 9 uses
    // slot 1.
    channel &= 7;
    if (start) {
        DebugPrintString(Sprintf("Start profiling, channel %d\n", channel));
        StartTimes[channel] = GetPerformanceCounter();
        return 0.0f;
    }
    const double seconds = static_cast<double>(GetPerformanceCounter() - StartTimes[channel])
        / static_cast<double>(GetPerformanceFrequency());
    DebugPrintString(Sprintf("Stop profiling, channel %d. Time: %.3f s\n", channel, seconds));
    return static_cast<float>(seconds);
}

} // namespace Zobrel
