/*
 * Keeps two values set once at start, the screen-saver flag and the program path. It also finds
 * the program file from the name it was started with, searching PATH as a shell does. Finally it
 * picks the launch mode from the file's extension and the host's screen-saver arguments.
 */
#include "Platforms/wxWidgets/LaunchMode.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace Zobrel::wxWidgets {

namespace {

    bool ScreenSaverMode = false;
    std::string ProgramPath;

    bool IsExecutableFile(const std::string& path)
    {
        struct stat status { };
        // stat follows links; the target must be a regular file this process may execute.
        return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
    }

} // namespace

bool IsScreenSaverMode()
{
    return ScreenSaverMode;
}

void SetScreenSaverMode(bool screenSaver)
{
    ScreenSaverMode = screenSaver;
}

std::string ProgramPathFromCommandLine(
    const std::string& argument0, const std::string& workingFolder, const std::string& searchPath)
{
    if (argument0.find('/') != std::string::npos) {
        // An absolute argument replaces the working folder. Lexical normalizing drops "." and ".."
        // without resolving links, so a link keeps its own name.
        const std::string path = (std::filesystem::path(workingFolder) / argument0).lexically_normal();
        return IsExecutableFile(path) ? path : std::string();
    }
    if (argument0.empty())
        return std::string();
    // An empty entry of the search path is the working folder.
    for (std::size_t start = 0; start <= searchPath.size();) {
        std::size_t end = searchPath.find(':', start);
        if (end == std::string::npos)
            end = searchPath.size();
        const std::string folder = end > start ? searchPath.substr(start, end - start) : ".";
        // The joined name contains a slash, so the recursive call takes the path branch and never
        // searches again.
        const std::string candidate = ProgramPathFromCommandLine(folder + "/" + argument0, workingFolder, "");
        if (!candidate.empty())
            return candidate;
        start = end + 1;
    }
    return std::string();
}

std::string FindProgramPath(const char* argument0)
{
    std::error_code failed;
    // On failure the folder is empty, and a relative name stays relative to the current directory.
    const std::string workingFolder = std::filesystem::current_path(failed);
    const char* searchPath = std::getenv("PATH");
    std::string path
        = ProgramPathFromCommandLine(argument0 ? argument0 : "", workingFolder, searchPath ? searchPath : "");
    if (path.empty())
        path = std::filesystem::read_symlink("/proc/self/exe", failed);
    return path;
}

const std::string& GetProgramPath()
{
    return ProgramPath;
}

void SetProgramPath(const std::string& path)
{
    ProgramPath = path;
}

LaunchDecision DecideLaunchMode(const std::string& extension, const std::vector<std::string>& arguments)
{
    LaunchDecision decision;
    // Compared exactly, so "SCR" does not select screen-saver mode.
    decision.screenSaver = extension == "scr";
    if (!decision.screenSaver)
        return decision;

    if (arguments.size() >= 3 && arguments[1] == "/p") {
        decision.mode = LaunchMode::Preview;
        // Read as decimal; text that is not a number gives window 0.
        decision.previewWindow = std::strtoul(arguments[2].c_str(), nullptr, 10);
        return decision;
    }
    // A host may append ":<window>" to the options request. A first argument
    // shorter than two characters has no second one to look at.
    if (arguments.size() == 2 && arguments[1].size() >= 2 && arguments[1][1] == 'c') {
        decision.mode = LaunchMode::Options;
        return decision;
    }
    // Any other arguments, none included, run the screen saver itself.
    decision.mode = LaunchMode::ScreenSaver;
    return decision;
}

} // namespace Zobrel::wxWidgets
