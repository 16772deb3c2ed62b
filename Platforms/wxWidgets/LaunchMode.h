#pragma once

#include <string>
#include <vector>

namespace Zobrel::wxWidgets {

enum class LaunchMode {
    Game,
    ScreenSaver,
    // Draws the preview into the host's window; the engine does not start.
    Preview,
    // Tells the user there are no options; the engine does not start.
    Options,
};

struct LaunchDecision {
    LaunchMode mode = LaunchMode::Game;
    bool screenSaver = false;
    // The host's X11 window id in preview mode.
    unsigned long previewWindow = 0;
};

// Set once at start when the program runs as a screen saver (preview and
// options included); read by start-up, the render window and the application.
bool IsScreenSaverMode();
void SetScreenSaverMode(bool screenSaver);

// How the program runs, from its file's extension (compared with case) and
// its arguments, the program path first.
LaunchDecision DecideLaunchMode(const std::string& extension, const std::vector<std::string>& arguments);

} // namespace Zobrel::wxWidgets
