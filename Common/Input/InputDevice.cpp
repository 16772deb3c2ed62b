/*
 * Keeps a device's buttons and axes in a map that owns them, keyed by name, and turns each
 * component's current-versus-previous state into queued events. Components are added once under a
 * unique, non-empty name; anything else is fatal. Plain getters return null for a missing or
 * wrong-kind name, while the "Safe" getters panic instead, and all the convenience readers and
 * writers go through the Safe ones. The Emit methods compare each component with its previous
 * state and push change events onto the pending list, which stays filled until ClearEvents.
 */
#include "Common/Input/InputDevice.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"

#include "Common/Core/MathFunctions.h"

namespace Zobrel {

InputDevice::InputDevice(std::string deviceType, int deviceIndex)
    : deviceType(std::move(deviceType))
    , deviceIndex(deviceIndex)
{
}

InputDevice::~InputDevice() = default;

void InputDevice::AddComponent(InputComponent* component)
{
    // Wrapped at once, so from here on the device's map is the component's owner and the caller
    // must not delete it.
    std::unique_ptr<InputComponent> owned(component);
    if (!owned || owned->id.empty())
        PanicErrorString(
            __FILE__, __LINE__, Sprintf("Device \"%s\": a component needs a name", deviceType.c_str()));
    if (components.count(owned->id))
        PanicErrorString(__FILE__, __LINE__,
                         Sprintf("Device \"%s\" already contains component \"%s\"", deviceType.c_str(),
                                 owned->id.c_str()));
    // The key is copied from the component's own id before the pointer is moved into the map. The
    // component itself does not move, so the reference stays valid throughout.
    const std::string& id = owned->id;
    components.emplace(id, std::move(owned));
}

InputAxis* InputDevice::AddAxis(const std::string& name, float initialValue, float rangeMin, float rangeMax)
{
    // Checked before allocating, so an empty name panics with an axis-specific message rather than
    // AddComponent's generic one.
    if (name.empty())
        PanicErrorString(
            __FILE__, __LINE__, Sprintf("Device \"%s\": an axis needs a name", deviceType.c_str()));
    auto* axis = new InputAxis(name, initialValue, rangeMin, rangeMax);
    // A duplicate name panics inside AddComponent. The returned pointer stays owned by the device
    // and lives as long as it.
    AddComponent(axis);
    return axis;
}

InputButton* InputDevice::AddButton(const std::string& name)
{
    if (name.empty())
        PanicErrorString(
            __FILE__, __LINE__, Sprintf("Device \"%s\": a button needs a name", deviceType.c_str()));
    auto* button = new InputButton(name);
    AddComponent(button);
    return button;
}

InputComponent* InputDevice::GetComponent(const std::string& name) const
{
    auto found = components.find(name);
    return found == components.end() ? nullptr : found->second.get();
}

InputButton* InputDevice::GetButton(const std::string& name) const
{
    // Null both when the name is absent and when it names an axis; dynamic_cast on the map's base
    // pointer tells the kinds apart.
    return dynamic_cast<InputButton*>(GetComponent(name));
}

InputAxis* InputDevice::GetAxis(const std::string& name) const
{
    return dynamic_cast<InputAxis*>(GetComponent(name));
}

void InputDevice::PanicMissingComponent(const char* kind, const std::string& name) const
{
    // The index is included because several devices may share a type.
    PanicErrorString(__FILE__, __LINE__,
        Sprintf("Device \"%s\" %d has no %s \"%s\"", deviceType.c_str(), deviceIndex, kind, name.c_str()));
}

InputComponent* InputDevice::GetComponentSafe(const std::string& name) const
{
    InputComponent* component = GetComponent(name);
    if (!component)
        PanicMissingComponent("component", name);
    return component;
}

InputButton* InputDevice::GetButtonSafe(const std::string& name) const
{
    InputButton* button = GetButton(name);
    if (!button)
        PanicMissingComponent("button", name);
    return button;
}

InputAxis* InputDevice::GetAxisSafe(const std::string& name) const
{
    InputAxis* axis = GetAxis(name);
    if (!axis)
        PanicMissingComponent("axis", name);
    return axis;
}

// These readers panic on a missing or wrong-kind name instead of returning a default value.
bool InputDevice::IsButtonPressed(const std::string& name) const { return GetButtonSafe(name)->pressed; }

float InputDevice::GetAxisValue(const std::string& name) const { return GetAxisSafe(name)->value; }

float InputDevice::GetAxisRangeMin(const std::string& name) const { return GetAxisSafe(name)->rangeMin; }

float InputDevice::GetAxisRangeMax(const std::string& name) const { return GetAxisSafe(name)->rangeMax; }

Vector2 InputDevice::GetAxisRange(const std::string& name) const
{
    const InputAxis* axis = GetAxisSafe(name);
    return { axis->rangeMin, axis->rangeMax };
}

// Goes through SetValue, so the offset is added and the old value becomes prevValue. For example,
// with offset 0.1 and raw 0.5 the value becomes 0.6. The range setters below write fields directly
// and leave prevValue alone.
void InputDevice::SetAxisValue(const std::string& name, float raw) { GetAxisSafe(name)->SetValue(raw); }

void InputDevice::SetAxisRange(const std::string& name, float min, float max)
{
    GetAxisSafe(name)->SetRange(min, max);
}

void InputDevice::SetAxisRangeMin(const std::string& name, float min) { GetAxisSafe(name)->rangeMin = min; }

void InputDevice::SetAxisRangeMax(const std::string& name, float max) { GetAxisSafe(name)->rangeMax = max; }

// Setting the same state twice in a frame makes prevPressed equal pressed, so no change event
// follows.
void InputDevice::SetButtonState(const std::string& name, bool pressed) { GetButtonSafe(name)->SetPressed(pressed); }

void InputDevice::EmitAxisChangeEvents()
{
    // The map iterates in ascending name order, so events are pushed in that order.
    for (const auto& [name, component] : components) {
        const auto* axis = dynamic_cast<const InputAxis*>(component.get());
        // Changes below 0.001 are noise, not movement.
        if (!axis || EpsilonEqual(axis->value, axis->prevValue))
            continue;
        // The constructor leaves the value at 0, so it is set separately.
        InputEvent event(INPUT_AXIS_CHANGE, deviceType, deviceIndex, name);
        event.SetAxisValue(axis->value);
        PushEvent(event);
    }
}

void InputDevice::EmitButtonChangeEvents()
{
    for (const auto& [name, component] : components) {
        const auto* button = dynamic_cast<const InputButton*>(component.get());
        // Down when the button is pressed now but was not before, Up for the reverse. For example,
        // prev false and now true gives INPUT_BUTTON_DOWN. No repeat events come from here.
        if (button && button->pressed != button->prevPressed)
            PushEvent({ button->pressed ? INPUT_BUTTON_DOWN : INPUT_BUTTON_UP, deviceType, deviceIndex, name });
    }
}

std::vector<std::string> InputDevice::GetPressedButtonNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, component] : components) {
        const auto* button = dynamic_cast<const InputButton*>(component.get());
        if (button && button->pressed)
            names.push_back(name);
    }
    return names;
}

} // namespace Zobrel
