#pragma once

#include <string>

namespace Zobrel::wxWidgets {

// The user's folders of the XDG base-directory convention: the variable when
// it holds an absolute path, else the conventional folder below $HOME.
std::string UserDataFolder(); // $XDG_DATA_HOME, else ~/.local/share
std::string UserConfigFolder(); // $XDG_CONFIG_HOME, else ~/.config

} // namespace Zobrel::wxWidgets
