#include "Platforms/wxWidgets/LaunchMode.h"

#include <cstdlib>

namespace Zobrel::wxWidgets {

namespace {

    bool ScreenSaverMode = false;

} // namespace

bool IsScreenSaverMode()
{
    return ScreenSaverMode;
}

void SetScreenSaverMode(bool screenSaver)
{
    ScreenSaverMode = screenSaver;
}

LaunchDecision DecideLaunchMode(const std::string& extension, const std::vector<std::string>& arguments)
{
    LaunchDecision decision;
    decision.screenSaver = extension == "scr";
    if (!decision.screenSaver)
        return decision;

    if (arguments.size() >= 3 && arguments[1] == "/p") {
        decision.mode = LaunchMode::Preview;
        decision.previewWindow = std::strtoul(arguments[2].c_str(), nullptr, 10);
        return decision;
    }
    // A host may append ":<window>" to the options request. A first argument
    // shorter than two characters has no second one to look at.
    if (arguments.size() == 2 && arguments[1].size() >= 2 && arguments[1][1] == 'c') {
        decision.mode = LaunchMode::Options;
        return decision;
    }
    decision.mode = LaunchMode::ScreenSaver;
    return decision;
}

} // namespace Zobrel::wxWidgets
