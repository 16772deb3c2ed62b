#pragma once

#include <string>

struct lua_State;

namespace Zobrel::wxWidgets {

// Exit statuses of the program. wxWidgets' own status for a declined start
// (255) is never used.
enum ExitStatus : int {
    EXIT_STATUS_OK = 0,
    EXIT_STATUS_FAILED = 1,
    EXIT_STATUS_ALREADY_RUNNING = 2,
};

// Brings the engine up: the single-instance guard, the subsystem singletons,
// the game's bundles, then the main script. True when the game runs; false
// when the program is to end at once, with `exitStatus` telling how (another
// instance runs, or the class list was written). Never returns after a fatal
// error.
bool VandrilStartup(int argc, char** argv, int* exitStatus = nullptr);

// Loads a script through the bundle system and runs it; a script that fails
// to load or run is fatal.
void RunScript(lua_State* L, const std::string& path);

// Lets the script clean up, closes it and destroys the singletons. Always 0.
int VandrilShutdown();

} // namespace Zobrel::wxWidgets
