/*
 * Tracks one press of a virtual button by keeping the player, the virtual component and the
 * physical device type and component that its down event came from. IsHeld reads that physical
 * button through the player's virtual device, and IsReleasedBy compares an up event with the kept
 * fields.
 */
#include "Common/Input/VirtualButtonHold.h"

#include "Common/Core/Strings.h"
#include "Common/Input/VirtualInputDevice.h"

namespace Zobrel {

VirtualButtonHold::VirtualButtonHold(const InputEvent& press)
    : player(press.deviceIndex)
    , virtualComponent(press.componentId)
    , sourceDeviceType(press.sourceDeviceType)
    , sourceComponentId(press.sourceComponentId)
{
}

bool VirtualButtonHold::IsHeld() const
{
    // A default-constructed hold has no component, so it never holds and no event releases it.
    if (virtualComponent.empty())
        return false;
    const VirtualInputDevice* device = VirtualInputDevice::Get(player);
    if (!device->IsPluggedAndEnabled())
        return false;
    if (sourceDeviceType.empty())
        return device->IsButtonPressed(virtualComponent);
    // If the player no longer has a device of that type, or that device lacks the button, the
    // press counts as released.
    const InputDevice* physical = device->GetAssociatedDevice(sourceDeviceType);
    const InputButton* button = physical ? physical->GetButton(sourceComponentId) : nullptr;
    return button && button->pressed;
}

bool VirtualButtonHold::IsReleasedBy(const InputEvent& event) const
{
    if (virtualComponent.empty() || !event.IsVirtualButtonUp(virtualComponent))
        return false;
    if (event.sourceDeviceType.empty())
        return true;
    return event.deviceIndex == player && StringEquals(event.sourceDeviceType, sourceDeviceType)
        && StringEquals(event.sourceComponentId, sourceComponentId);
}

} // namespace Zobrel
