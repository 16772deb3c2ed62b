/*
 * Implements InputEvent's matching helpers. Each helper compares the event's type, device type and
 * component id with the ones asked for. The Virtual variants fix the device type to "VIRTUAL", so
 * an event from any player's virtual device matches. Device lookups go through the installed
 * InputSystem and panic when nothing matches.
 */
#include "Common/Input/InputEvent.h"

#include "Common/Core/Strings.h"
#include "Common/Input/InputSystem.h"

#include <utility>

namespace Zobrel {

namespace {

// The device type carried by events from the players' virtual devices.
const char* const VIRTUAL_DEVICE = "VIRTUAL";

} // namespace

InputEvent::InputEvent(int type, std::string deviceType, int deviceIndex, std::string componentId)
    : type(type)
    , deviceType(std::move(deviceType))
    , deviceIndex(deviceIndex)
    , componentId(std::move(componentId))
{
}

bool InputEvent::IsOn(int t, const std::string& device, const std::string& component) const
{
    // deviceIndex is not compared, so the same component on any device index of that type matches.
    return type == t && StringEquals(deviceType, device) && StringEquals(componentId, component);
}

bool InputEvent::IsButtonDown(const std::string& device, const std::string& component) const
{
    return IsOn(INPUT_BUTTON_DOWN, device, component);
}

bool InputEvent::IsButtonUp(const std::string& device, const std::string& component) const
{
    return IsOn(INPUT_BUTTON_UP, device, component);
}

bool InputEvent::IsButtonRepeat(const std::string& device, const std::string& component) const
{
    return IsOn(INPUT_BUTTON_REPEAT, device, component);
}

bool InputEvent::IsButtonDownOrRepeat(const std::string& device, const std::string& component) const
{
    // An event has a single type, so at most one of the two checks can hold.
    return IsButtonDown(device, component) || IsButtonRepeat(device, component);
}

bool InputEvent::IsCharacter(const std::string& device) const
{
    // Only the device type is compared; the component id plays no part for character events.
    return type == INPUT_CHARACTER && StringEquals(deviceType, device);
}

bool InputEvent::IsAxisChange(const std::string& device, const std::string& component) const
{
    return IsOn(INPUT_AXIS_CHANGE, device, component);
}

bool InputEvent::IsAnyOf2AxesChange(const std::string& device, const std::string& c1, const std::string& c2) const
{
    // For example, an axis change on "X" matches IsAnyOf2AxesChange(device, "X", "Y"), and one on
    // "Z" does not.
    return IsAxisChange(device, c1) || IsAxisChange(device, c2);
}

bool InputEvent::IsAnyOf3AxesChange(const std::string& device, const std::string& c1, const std::string& c2,
                                    const std::string& c3) const
{
    return IsAnyOf2AxesChange(device, c1, c2) || IsAxisChange(device, c3);
}

bool InputEvent::IsVirtualButtonDown(const std::string& component) const
{
    return IsButtonDown(VIRTUAL_DEVICE, component);
}

bool InputEvent::IsVirtualButtonUp(const std::string& component) const
{
    return IsButtonUp(VIRTUAL_DEVICE, component);
}

bool InputEvent::IsVirtualButtonRepeat(const std::string& component) const
{
    return IsButtonRepeat(VIRTUAL_DEVICE, component);
}

bool InputEvent::IsVirtualButtonDownOrRepeat(const std::string& component) const
{
    return IsButtonDownOrRepeat(VIRTUAL_DEVICE, component);
}

bool InputEvent::IsVirtualAxisChange(const std::string& component) const
{
    return IsAxisChange(VIRTUAL_DEVICE, component);
}

bool InputEvent::IsVirtualAnyOf2AxesChange(const std::string& c1, const std::string& c2) const
{
    return IsAnyOf2AxesChange(VIRTUAL_DEVICE, c1, c2);
}

bool InputEvent::IsVirtualAnyOf3AxesChange(const std::string& c1, const std::string& c2,
                                           const std::string& c3) const
{
    return IsAnyOf3AxesChange(VIRTUAL_DEVICE, c1, c2, c3);
}

InputDevice* InputEvent::GetDevice() const
{
    // InputSystem::GetDevice panics when no device with this type and index is registered.
    return InputSystem::GetInstance()->GetDevice(deviceType, deviceIndex);
}

VirtualInputDevice* InputEvent::GetVirtualDevice() const
{
    // Checked first, so a physical event never queries a player slot. For a "VIRTUAL" event,
    // deviceIndex is the player index, and GetVirtualDevice panics if it is out of range or the
    // slot is empty.
    if (!StringEquals(deviceType, VIRTUAL_DEVICE))
        return nullptr;
    return InputSystem::GetInstance()->GetVirtualDevice(deviceIndex);
}

} // namespace Zobrel
