#pragma once

#include <chrono>

namespace Zobrel::wxWidgets {

// The toolkit connects to the X display named by DISPLAY without a deadline:
// a display that takes the connection and never answers (a stalled
// forwarded display, a frozen X server) would hold the start-up for ever.
class DisplayConnection {
public:
    static constexpr std::chrono::seconds ANSWER_LIMIT { 10 };

    // Before any thread of the program's own and before the toolkit starts:
    // makes Xlib safe for threads, then connects to the display once. When
    // the display has not answered within `limit`, or goes away (its X
    // server gone) before the toolkit has started, the run ends with status
    // 1 and a message that names DISPLAY. A display that refuses, or no
    // DISPLAY, is left to the toolkit, which says so itself. The connection
    // stays open until ToolkitConnected: an X server that is left without
    // clients starts afresh (xvfb-run's, one started without -noreset), and
    // refuses the toolkit's connection while it does.
    static void EnsureItAnswers(std::chrono::seconds limit = ANSWER_LIMIT);

    // Once the toolkit has its own connection: closes the check's.
    static void ToolkitConnected();

    // Once the toolkit has started (which puts its own handler in place): a
    // display lost while the game runs (its X server killed), which the
    // toolkit ends silently with status 1, is a fatal error that says so,
    // with its crash report and no dialog.
    static void TreatLossAsFatal();
};

} // namespace Zobrel::wxWidgets
