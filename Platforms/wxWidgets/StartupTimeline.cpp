/*
 * Writes monotonic-clock timestamps of named start-up milestones to a file descriptor taken once
 * from the environment, and does nothing when no descriptor is given. MarkFirstFrameFinished waits
 * for the GL pipeline to drain before it stamps, and it stamps only on its first call that finds a
 * timeline requested.
 */
#include "Platforms/wxWidgets/StartupTimeline.h"

#include "Platforms/Direct3D8/OpenGL.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace Zobrel::wxWidgets {

namespace {

    int TimelineDescriptor()
    {
        // The variable is read once, at the first call, so later changes to the environment are
        // not seen. An unset or empty value gives -1, which turns every mark off.
        static const int descriptor = [] {
            const char* value = std::getenv("VANDRIL_FIRST_FRAME_FD");
            return value && *value ? std::atoi(value) : -1;
        }();
        return descriptor;
    }

} // namespace

bool IsStartupTimelineRequested()
{
    return TimelineDescriptor() >= 0;
}

void MarkStartupTime(const char* name)
{
    if (!IsStartupTimelineRequested())
        return;
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[96];
    // For example, the mark "script" at 12 s and 345 ns writes "script 12.000000345\n", with the
    // nanoseconds zero-padded to nine digits.
    const int length = std::snprintf(line, sizeof line, "%s %lld.%09ld\n", name, static_cast<long long>(now.tv_sec),
                                     now.tv_nsec);
    if (length > 0 && write(TimelineDescriptor(), line, std::size_t(length)) < 0)
        std::perror("start-up timeline");
}

void MarkFirstFrameFinished()
{
    static bool marked = false;
    if (marked || !IsStartupTimelineRequested())
        return;
    marked = true;
    // glFinish blocks until every queued GL command has completed, so the stamp records the frame
    // as finished, not merely submitted.
    glFinish();
    MarkStartupTime("first-frame");
}

} // namespace Zobrel::wxWidgets
