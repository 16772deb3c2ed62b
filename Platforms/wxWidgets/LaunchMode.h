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

// The program file by the name it was started with, `argument0`, as the
// system found it: a path (relative to `workingFolder`), or a bare name
// looked up in `searchPath` (PATH's form) as the shell does. A link keeps
// its own name and folder, so a link named "X.scr" runs as a screen saver
// with its game beside it. Empty when no file of that name is found.
std::string ProgramPathFromCommandLine(
    const std::string& argument0, const std::string& workingFolder, const std::string& searchPath);

// The program file by the name `argument0` it was started with, found from
// the working folder and PATH, or else the file the system ran.
std::string FindProgramPath(const char* argument0);

// Set once at start; read by start-up and the screen saver's preview.
const std::string& GetProgramPath();
void SetProgramPath(const std::string& path);

// How the program runs, from its file's extension (compared with case) and
// its arguments, the program path first.
LaunchDecision DecideLaunchMode(const std::string& extension, const std::vector<std::string>& arguments);

} // namespace Zobrel::wxWidgets
