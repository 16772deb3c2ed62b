#pragma once

#include <string>

namespace Zobrel {

// What the statistics overlay shows, gathered once per drawn frame.
struct FrameStatistics {
    int actorsInScene = 0;
    int actorsAlive = 0;
    int scriptThreads = 0;
    double textureBytes = 0;
    double textureLimitBytes = 0;
    double soundBytes = 0;
    double soundLimitBytes = 0;
    int drawCalls = 0;
    int framesPerSecond = 0;
    int lastTickMilliseconds = 0;
};

// The overlay's six lines, each ending in a line break.
std::string FormatFrameStatistics(const FrameStatistics& statistics);

} // namespace Zobrel
