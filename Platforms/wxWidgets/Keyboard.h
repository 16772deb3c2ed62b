#pragma once

#include "Common/Input/InputDevice.h"
#include "Platforms/wxWidgets/InputEventQueue.h"

#include <array>
#include <string>

class wxKeyEvent;

namespace Zobrel::wxWidgets {

// The desktop keyboard: one button per named key code, and typed characters.
class Keyboard : public InputDevice {
public:
    static constexpr int KEY_CODE_COUNT = 512;
    using KeyNameTable = std::array<std::string, KEY_CODE_COUNT>;

    // Button names by platform key code; codes without a name are empty.
    static const KeyNameTable& GetKeyNames();
    // The name of a key code, empty for unnamed codes and codes out of range.
    static const std::string& GetKeyName(int keyCode);

    Keyboard();

    // True when the event was queued; the window lets the platform handle
    // the others.
    bool OnKeyEvent(const wxKeyEvent& event);
    // For the window losing the focus; see InputEventQueue.
    void ReleaseHeldButtons() { queuedEvents.ReleaseHeldButtons(*this); }

    void Update(bool processEvents) override;

private:
    bool OnKeyChange(int keyCode, bool down);
    void QueueCharacter(std::uint32_t character);

    InputEventQueue queuedEvents;
};

} // namespace Zobrel::wxWidgets
