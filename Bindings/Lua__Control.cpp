/*
 * Each base-call function runs Control's own version of the operation. It calls that version
 * directly rather than through the virtual call, so a script override can reach the engine's
 * behaviour without being called again.
 */
#include "Bindings/Lua__Control.h"

namespace Zobrel {

void Lua__Control::Control__DoFocusedInput(const InputEvent& event) { Control::DoFocusedInput(event); }

void Lua__Control::Control__DoModalInput(const InputEvent& event) { Control::DoModalInput(event); }

void Lua__Control::Control__DoOtherInput(const InputEvent& event) { Control::DoOtherInput(event); }

bool Lua__Control::Control__WantInput() { return Control::WantInput(); }

bool Lua__Control::Control__WantFocus() { return Control::WantFocus(); }

void Lua__Control::Control__SetFocusable(bool value) { SetFocusable(value); }

} // namespace Zobrel
