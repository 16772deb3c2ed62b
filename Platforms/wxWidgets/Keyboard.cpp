#include "Platforms/wxWidgets/Keyboard.h"

#include <wx/event.h>

#include <algorithm>

namespace Zobrel::wxWidgets {

namespace {

Keyboard::KeyNameTable MakeKeyNames()
{
    Keyboard::KeyNameTable names;
    auto nameRange = [&names](int first, int last, const char* prefix, char firstSuffix) {
        for (int code = first; code <= last; ++code)
            names[code] = std::string(prefix) + static_cast<char>(firstSuffix + code - first);
    };
    names[8] = "BACKSPACE";
    names[9] = "TAB";
    names[13] = "RETURN";
    names[27] = "ESCAPE";
    names[32] = "SPACE";
    names[39] = "'";
    names[43] = "PLUS";
    names[44] = "COMMA";
    names[45] = "MINUS";
    names[46] = "PERIOD";
    names[47] = "/";
    nameRange(48, 57, "", '0');
    names[59] = ";";
    names[61] = "=";
    nameRange(65, 90, "", 'A');
    names[91] = "[";
    names[92] = "\\";
    names[93] = "]";
    names[96] = "`";
    names[127] = "DELETE";
    names[306] = "SHIFT";
    names[308] = "CONTROL";
    names[310] = "PAUSE";
    names[311] = "CAPITAL";
    names[312] = "END";
    names[313] = "HOME";
    names[314] = "LEFT_ARROW";
    names[315] = "UP_ARROW";
    names[316] = "RIGHT_ARROW";
    names[317] = "DOWN_ARROW";
    names[322] = "INSERT";
    nameRange(324, 333, "NUMPAD_", '0');
    for (int number = 1; number <= 12; ++number)
        names[339 + number] = "F" + std::to_string(number);
    names[364] = "NUM_LOCK";
    names[365] = "SCROLL_LOCK";
    names[366] = "PAGE_UP";
    names[367] = "PAGE_DOWN";

    // Alt and the keypad operators under the codes of other windowing layers
    // and under the codes GTK delivers, so that these buttons can be pressed.
    const struct {
        int otherCode;
        int gtkCode;
        const char* name;
    } doubleCoded[] = {
        { 309, 307, "ALT" },
        { 334, 387, "NUMPAD_MULTIPLY" },
        { 335, 388, "NUMPAD_ADD" },
        { 337, 390, "NUMPAD_SUBTRACT" },
        { 338, 391, "NUMPAD_DECIMAL" },
        { 339, 392, "NUMPAD_DIVIDE" },
    };
    for (const auto& key : doubleCoded)
        names[key.otherCode] = names[key.gtkCode] = key.name;
    return names;
}

const std::string noName;

} // namespace

const Keyboard::KeyNameTable& Keyboard::GetKeyNames()
{
    static const KeyNameTable names = MakeKeyNames();
    return names;
}

const std::string& Keyboard::GetKeyName(int keyCode)
{
    return keyCode >= 0 && keyCode < KEY_CODE_COUNT ? GetKeyNames()[keyCode] : noName;
}

Keyboard::Keyboard()
    : InputDevice("KEYBOARD", 0)
{
    // Keys that share a name share one button.
    for (const std::string& name : GetKeyNames())
        if (!name.empty() && !GetComponent(name))
            AddButton(name);
}

Keyboard::PhysicalKey Keyboard::PhysicalKeyOf(const wxKeyEvent& event)
{
    // GTK's raw flags are the hardware key code; codes of the two kinds
    // never meet, as a run gets only one kind from its platform.
    const std::uint32_t hardwareCode = event.GetRawKeyFlags();
    return hardwareCode != 0 ? (PhysicalKey(1) << 32) | hardwareCode : PhysicalKey(event.GetKeyCode());
}

bool Keyboard::OnKeyEvent(const wxKeyEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_UP)
        return OnKeyUp(PhysicalKeyOf(event));
    // A key pressed while paused holds nothing, so its release is dropped too.
    if (queuedEvents.IsPaused())
        return false;
    if (type == wxEVT_KEY_DOWN)
        return OnKeyDown(PhysicalKeyOf(event), event.GetKeyCode());
    if (type == wxEVT_CHAR) {
        QueueCharacter(static_cast<std::uint32_t>(event.GetUnicodeKey()));
        return true;
    }
    return false;
}

bool Keyboard::OnKeyDown(PhysicalKey key, int keyCode)
{
    if (const HeldKey* held = FindHeld(key)) {
        // The platform's auto-repeat, of the button the press holds.
        QueueButton(INPUT_BUTTON_REPEAT, held->name);
        return true;
    }
    const std::string& name = GetKeyName(keyCode);
    if (name.empty())
        return false;
    const bool alreadyHeld = IsHeldByAnyKey(name);
    heldKeys.push_back({ key, name });
    // A second key of a shared button changes nothing.
    if (!alreadyHeld) {
        GetButtonSafe(name)->SetPressed(true);
        QueueButton(INPUT_BUTTON_DOWN, name);
    }
    return true;
}

bool Keyboard::OnKeyUp(PhysicalKey key)
{
    const HeldKey* held = FindHeld(key);
    // A key whose press the keyboard never took has nothing to let go.
    if (!held)
        return false;
    const std::string name = held->name;
    heldKeys.erase(heldKeys.begin() + (held - heldKeys.data()));
    if (!IsHeldByAnyKey(name)) {
        GetButtonSafe(name)->SetPressed(false);
        QueueButton(INPUT_BUTTON_UP, name);
    }
    return true;
}

const Keyboard::HeldKey* Keyboard::FindHeld(PhysicalKey key) const
{
    const auto held
        = std::find_if(heldKeys.begin(), heldKeys.end(), [key](const HeldKey& h) { return h.key == key; });
    return held == heldKeys.end() ? nullptr : &*held;
}

bool Keyboard::IsHeldByAnyKey(const std::string& name) const
{
    return std::any_of(
        heldKeys.begin(), heldKeys.end(), [&name](const HeldKey& h) { return h.name == name; });
}

void Keyboard::ReleaseHeldButtons()
{
    heldKeys.clear();
    queuedEvents.ReleaseHeldButtons(*this);
}

void Keyboard::QueueButton(int type, const std::string& name)
{
    queuedEvents.Push({ type, GetDeviceType(), GetDeviceIndex(), name });
}

void Keyboard::QueueCharacter(std::uint32_t character)
{
    auto queueUnit = [this](std::uint32_t unit) {
        InputEvent event(INPUT_CHARACTER, GetDeviceType(), GetDeviceIndex(), "");
        event.SetCharacter(static_cast<std::uint16_t>(unit));
        queuedEvents.Push(event);
    };
    // Characters are UTF-16 code units; one beyond the basic plane arrives
    // as its surrogate pair.
    if (character > 0xFFFF && character <= 0x10FFFF) {
        const std::uint32_t offset = character - 0x10000;
        queueUnit(0xD800 + (offset >> 10));
        queueUnit(0xDC00 + (offset & 0x3FF));
    } else {
        queueUnit(character);
    }
}

void Keyboard::Update(bool processEvents)
{
    ClearEvents();
    if (processEvents)
        queuedEvents.MoveTo(*this);
    else
        queuedEvents.Clear();
}

} // namespace Zobrel::wxWidgets
