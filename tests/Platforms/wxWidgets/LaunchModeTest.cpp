#include "Platforms/wxWidgets/LaunchMode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Zobrel::wxWidgets::DecideLaunchMode;
using Zobrel::wxWidgets::LaunchMode;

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
        std::vector<std::string> arguments { "/games/Vandril" };
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto decision = DecideLaunchMode(c.extension, arguments);
        const std::string label = std::string(c.extension) + " " + (c.arguments.empty() ? "" : c.arguments[0]);
        EXPECT_EQ(c.mode, decision.mode) << label;
        EXPECT_EQ(std::string(c.extension) == "scr", decision.screenSaver) << label;
    }
}

TEST(LaunchModeTest, PreviewTakesTheDecimalWindowId)
{
    EXPECT_EQ(4194311ul, DecideLaunchMode("scr", { "Vandril.scr", "/p", "4194311" }).previewWindow);
}

} // namespace
