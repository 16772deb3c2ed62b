#pragma once

#include "Common/Input/InputDevice.h"
#include "Platforms/wxWidgets/InputEventQueue.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

    // True when the event is the keyboard's (a named key's, one of a key it
    // holds, or a character); the window lets the platform handle the others.
    bool OnKeyEvent(const wxKeyEvent& event);
    // For the window losing the focus; see InputEventQueue.
    void ReleaseHeldButtons();
    // See InputEventQueue.
    void SetPaused(bool paused) { queuedEvents.SetPaused(paused); }

    void Update(bool processEvents) override;

private:
    // A key on the keyboard, whatever code its events carry: the platform's
    // hardware code where it gives one, else the key code.
    using PhysicalKey = std::int64_t;
    struct HeldKey {
        PhysicalKey key;
        std::string name;
    };

    static PhysicalKey PhysicalKeyOf(const wxKeyEvent& event);
    bool OnKeyDown(PhysicalKey key, int keyCode);
    bool OnKeyUp(PhysicalKey key);
    const HeldKey* FindHeld(PhysicalKey key) const;
    bool IsHeldByAnyKey(const std::string& name) const;
    void QueueButton(int type, const std::string& name);
    void QueueCharacter(std::uint32_t character);

    InputEventQueue queuedEvents;
    // The keys down now and the buttons their presses hold: a release goes
    // by the key, as its code may differ from the press's (the keypad under
    // Shift or after NumLock changed), and keys that share a button (both
    // Shift keys) hold it until the last is let go.
    std::vector<HeldKey> heldKeys;
};

} // namespace Zobrel::wxWidgets
