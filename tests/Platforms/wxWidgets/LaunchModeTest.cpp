/*
 * Checks DecideLaunchMode, which chooses game, screen saver, preview or options mode from the
 * extension and the arguments. Also checks ProgramPathFromCommandLine, which finds the started
 * file from argv[0], a working folder and a search path. Each case table runs in a loop, and every
 * failure is labelled with the case it came from.
 */
#include "Platforms/wxWidgets/LaunchMode.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

namespace {

using Zobrel::wxWidgets::DecideLaunchMode;
using Zobrel::wxWidgets::LaunchMode;

// One row: the extension, the arguments after the program path, and the expected mode.
struct LaunchCase {
    const char* extension;
    std::vector<std::string> arguments; // after the program path
    LaunchMode mode;
};

TEST(LaunchModeTest, DecidesFromExtensionAndArguments)
{
    const LaunchCase cases[] = {
        { "", {}, LaunchMode::Game },
        { "SCR", { "/c" }, LaunchMode::Game },
        { "scr", {}, LaunchMode::ScreenSaver },
        { "scr", { "/s" }, LaunchMode::ScreenSaver },
        { "scr", { "/p", "123" }, LaunchMode::Preview },
        // Without a window id the options test sees 'p' and fails.
        { "scr", { "/p" }, LaunchMode::ScreenSaver },
        { "scr", { "/c" }, LaunchMode::Options },
        { "scr", { "/c:123" }, LaunchMode::Options },
        { "scr", { "/C" }, LaunchMode::ScreenSaver },
        { "scr", { "/c", "extra" }, LaunchMode::ScreenSaver },
        // Too short to have a second character.
        { "scr", { "" }, LaunchMode::ScreenSaver },
        { "scr", { "/" }, LaunchMode::ScreenSaver },
    };
    for (const LaunchCase& c : cases) {
        // The program path comes first, as it does in argv.
        std::vector<std::string> arguments { "/games/Vandril" };
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto decision = DecideLaunchMode(c.extension, arguments);
        const std::string label = std::string(c.extension) + " " + (c.arguments.empty() ? "" : c.arguments[0]);
        EXPECT_EQ(c.mode, decision.mode) << label;
        // Only the exact lowercase "scr" sets screenSaver. With "SCR" even /c runs the game.
        EXPECT_EQ(std::string(c.extension) == "scr", decision.screenSaver) << label;
    }
}

TEST(LaunchModeTest, PreviewTakesTheDecimalWindowId)
{
    // The window id follows /p as a separate argument and is read as a decimal number.
    EXPECT_EQ(4194311ul, DecideLaunchMode("scr", { "Vandril.scr", "/p", "4194311" }).previewWindow);
}

// The name the program was started with decides, found as the system found
// it; a link stays itself.
TEST(LaunchModeTest, ProgramPathIsTheFileByTheNameItWasStartedWith)
{
    namespace fs = std::filesystem;
    const VandrilTest::TempDir folder;
    folder.WriteFile("bin/Game.scr", "");
    // Only Game.scr is made executable, so a search finds it and passes over Data.scr.
    fs::permissions(folder / "bin/Game.scr", fs::perms::owner_all);
    fs::create_symlink(folder / "bin/Game.scr", folder / "Link.scr");
    folder.WriteFile("bin/Data.scr", ""); // not executable

    struct Case {
        std::string argument0;
        std::string searchPath;
        std::string expected;
    };
    // A path containing a slash resolves against the folder, and the link is kept rather than
    // followed. A bare name is looked up in the search path, where an empty entry stands for the
    // folder itself, as the Link.scr row shows.
    const Case cases[] = {
        { folder / "bin/Game.scr", "", folder / "bin/Game.scr" },
        { "bin/../Link.scr", "", folder / "Link.scr" },
        { "Game.scr", "/nowhere:" + folder / "bin", folder / "bin/Game.scr" },
        { "Link.scr", "/nowhere::", folder / "Link.scr" },
        { "Data.scr", folder / "bin", "" },
        { "Game.scr", "/nowhere", "" },
        { "", folder / "bin", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Zobrel::wxWidgets::ProgramPathFromCommandLine(c.argument0, folder.Path(), c.searchPath))
            << c.argument0 << " in " << c.searchPath;
}

} // namespace
