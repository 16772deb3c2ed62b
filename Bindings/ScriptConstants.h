#pragma once

namespace Zobrel::ScriptConstants {

// Constants scripts see that no engine header names: the engine stores
// these settings as plain integers.

enum ButtonKind {
    BUTTON_JOYPAD = 0,
    BUTTON_DOUBLETOUCH = 1,
};

} // namespace Zobrel::ScriptConstants
