/*
 * Turns one frame's FrameStatistics into the overlay text, one formatted line per figure, with
 * byte counts shown as megabytes.
 */
#include "Common/App/StatisticsOverlay.h"

#include "Common/Core/Strings.h"

namespace Zobrel {

namespace {

    // Binary megabytes: 3,145,728 bytes divided by 1,048,576 give 3.0.
    double Megabytes(double bytes) { return bytes / (1024.0 * 1024.0); }

} // namespace

std::string FormatFrameStatistics(const FrameStatistics& statistics)
{
    std::string text;
    text += Sprintf("Actors: %d / %d\n", statistics.actorsInScene, statistics.actorsAlive);
    text += Sprintf("Threads: %d\n", statistics.scriptThreads);
    // Texture use shows two decimals; the limits and sound use show one.
    text += Sprintf("Textures: %.2f of %.1f Mb\n", Megabytes(statistics.textureBytes),
                    Megabytes(statistics.textureLimitBytes));
    text += Sprintf("Sounds: %.1f of %.1f Mb\n", Megabytes(statistics.soundBytes),
                    Megabytes(statistics.soundLimitBytes));
    text += Sprintf("Draw calls: %d\n", statistics.drawCalls);
    text += Sprintf("FPS: %d, ms: %d\n", statistics.framesPerSecond, statistics.lastTickMilliseconds);
    return text;
}

} // namespace Zobrel
