#pragma once

namespace Zobrel::wxWidgets {

// Start-up timing for the start-up benchmark. When VANDRIL_FIRST_FRAME_FD
// names a descriptor, each mark writes "<name> <seconds>.<nanoseconds>\n" of
// CLOCK_MONOTONIC to it; otherwise marks do nothing.
bool IsStartupTimelineRequested();
void MarkStartupTime(const char* name);

// Marks "first-frame" once the first presented frame has reached the screen
// (glFinish); later calls do nothing.
void MarkFirstFrameFinished();

} // namespace Zobrel::wxWidgets
