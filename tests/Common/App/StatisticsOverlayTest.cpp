/*
 * Checks that FormatFrameStatistics renders one frame's statistics as six newline-terminated
 * lines.
 */
#include "Common/App/StatisticsOverlay.h"

#include <gtest/gtest.h>

namespace {

TEST(StatisticsOverlayTest, FormatsTheSixLines)
{
    Zobrel::FrameStatistics statistics;
    statistics.actorsInScene = 3;
    statistics.actorsAlive = 7;
    statistics.scriptThreads = 2;
    // Sizes are given in bytes and shown in units of 1024 * 1024, so 1.5 * 1024 * 1024 shows as
    // 1.50; textures in use get two decimals and the other sizes one.
    statistics.textureBytes = 1.5 * 1024 * 1024;
    statistics.textureLimitBytes = 256.0 * 1024 * 1024;
    statistics.soundBytes = 3.2 * 1024 * 1024;
    statistics.soundLimitBytes = 32.0 * 1024 * 1024;
    statistics.drawCalls = 12;
    statistics.framesPerSecond = 99;
    statistics.lastTickMilliseconds = 10;
    EXPECT_EQ("Actors: 3 / 7\n"
              "Threads: 2\n"
              "Textures: 1.50 of 256.0 Mb\n"
              "Sounds: 3.2 of 32.0 Mb\n"
              "Draw calls: 12\n"
              "FPS: 99, ms: 10\n",
              Zobrel::FormatFrameStatistics(statistics));
}

} // namespace
