/*
 * Resolves the user's data and configuration folders from the XDG variables, falling back to fixed
 * folders below the home folder.
 */
#include "Platforms/wxWidgets/XdgFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace Zobrel::wxWidgets {

namespace {

std::string HomeFolder()
{
    // $HOME wins when it is set and non-empty. Otherwise the password entry of the real user id is
    // used, and "/" when even that fails.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
        return user->pw_dir;
    return "/";
}

std::string FolderFromEnvironment(const char* variable, const char* belowHome)
{
    // The convention ignores relative paths in these variables.
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return value;
    // For example, with XDG_CONFIG_HOME unset and HOME "/home/u", UserConfigFolder gives
    // "/home/u/.config".
    return HomeFolder() + "/" + belowHome;
}

} // namespace

std::string UserDataFolder()
{
    return FolderFromEnvironment("XDG_DATA_HOME", ".local/share");
}

std::string UserConfigFolder()
{
    return FolderFromEnvironment("XDG_CONFIG_HOME", ".config");
}

} // namespace Zobrel::wxWidgets
