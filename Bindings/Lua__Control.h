#pragma once

#include "Bindings/ScriptControl.h"

namespace Zobrel {

// The control a script implements, with base-call functions for the
// control's own operations.
class Lua__Control : public ScriptControl<Control> {
public:
    void Control__DoFocusedInput(const InputEvent& event);
    void Control__DoModalInput(const InputEvent& event);
    void Control__DoOtherInput(const InputEvent& event);
    bool Control__WantInput();
    bool Control__WantFocus();
    void Control__SetFocusable(bool value);
};

} // namespace Zobrel
