#include "Common/App/ScriptUtilities.h"

#include "Common/Core/DebugOutput.h"
#include "Common/Core/Strings.h"

#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <ctime>
#include <string_view>

namespace Zobrel {

namespace {

    void OpenInBrowser(const std::string& link) { wxLaunchDefaultBrowser(wxString::FromUTF8(link)); }

    // Blocking without dispatching events: a synchronous run that dispatched
    // them would let paint, input and timer handlers run the engine in the
    // middle of the script that asked for the command.
    void RunBlocking(const std::string& commandLine) { wxExecute(wxString::FromUTF8(commandLine), wxEXEC_BLOCK); }

    ShellLaunchers Launchers;

    bool IsLink(std::string_view target)
    {
        for (std::string_view scheme : { "http://", "https://", "macappstore://" })
            if (target.substr(0, scheme.size()) == scheme)
                return true;
        return false;
    }

    std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

    std::tm LocalNow()
    {
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        localtime_r(&now, &local);
        return local;
    }

} // namespace

void ShellExecute(const std::string& target)
{
    if (IsLink(target))
        (Launchers.openLink ? Launchers.openLink : OpenInBrowser)(target);
    else
        (Launchers.runCommand ? Launchers.runCommand : RunBlocking)(target);
}

void SetShellLaunchers(ShellLaunchers launchers) { Launchers = std::move(launchers); }

void SetupScreenSaver(const std::string& screenSaverFile)
{
    // Installing a screen saver is a Windows shell verb; there is no
    // counterpart to hand the file to here.
    DebugPrintString(Sprintf("SetupScreenSaver: not available on this platform (%s)\n", screenSaverFile.c_str()));
}

std::string GetDesktopDirectory() { return Utf8(wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Desktop)); }

std::string GetDocumentsDirectory() { return Utf8(wxStandardPaths::Get().GetDocumentsDir()); }

std::string GetCurrentDateTime(const std::string& format)
{
    char buffer[128];
    const std::tm local = LocalNow();
    // strftime answers 0, leaving the buffer undefined, when the text does
    // not fit.
    const size_t length = std::strftime(buffer, sizeof buffer, format.c_str(), &local);
    return std::string(buffer, length);
}

void GetCurrentHourMinSec(int& hour, int& minute, int& second)
{
    const std::tm local = LocalNow();
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
}

} // namespace Zobrel
