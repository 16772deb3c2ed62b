/*
 * Owns the physical devices and one virtual device per player, keeps an enabled flag per device
 * type, and gathers each frame's events. A device is enabled on registration according to the
 * stored flag for its type, so SetDeviceInputStatus affects both current and later devices.
 * CreateVirtualDevices must run before Update or GetActivePlayerCount: both fetch every player
 * slot through GetVirtualDevice, which panics on an empty one. Update rebuilds frameEvents from
 * scratch, taking physical devices first, then players in index order.
 */
#include "Common/Input/InputSystem.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/InstalledService.h"
#include "Common/Core/Strings.h"

namespace Zobrel {

// The platform installs its input system (InstalledService), so this
// library never links the platform.
InputSystem* InputSystem::GetInstance() { return InstalledService<InputSystem>::Instance(); }

InputSystem::InputSystem() = default;

InputSystem::~InputSystem()
{
    // Players first: they look physical devices up until they go.
    for (auto& device : virtualDevices)
        device.reset();
    devices.clear();
}

void InputSystem::AddDevice(InputDevice* device)
{
    // Owned before the checks. A null device or a second device with the same type and index is
    // fatal.
    std::unique_ptr<InputDevice> owned(device);
    if (!owned)
        PanicError(__FILE__, __LINE__, "Zobrel::InputSystem.AddDevice(): no device");
    if (FindDevice(owned->GetDeviceType(), owned->GetDeviceIndex()))
        PanicError(__FILE__, __LINE__,
                   "Zobrel::InputSystem.AddDevice(): physical device of this type and with this index is already "
                   "registered");
    // A type whose status was never set starts disabled, because GetDeviceInputStatus reports
    // false for unknown types.
    owned->SetEnabled(GetDeviceInputStatus(owned->GetDeviceType()));
    devices.push_back(std::move(owned));
}

InputDevice* InputSystem::FindDevice(const std::string& deviceType, int deviceIndex) const
{
    // Both the index and the type must match; the first device found is returned.
    for (const auto& device : devices)
        if (device->GetDeviceIndex() == deviceIndex && StringEquals(device->GetDeviceType(), deviceType))
            return device.get();
    return nullptr;
}

InputDevice* InputSystem::GetDevice(const std::string& deviceType, int deviceIndex) const
{
    InputDevice* device = FindDevice(deviceType, deviceIndex);
    if (!device)
        PanicErrorString(__FILE__, __LINE__,
            Sprintf("Zobrel::InputSystem.GetDevice(): no device \"%s\" with index %d", deviceType.c_str(),
                deviceIndex));
    return device;
}

bool InputSystem::IsDeviceOfTypePlugged(const std::string& deviceType) const
{
    // Any registered device of the type counts; the device's own IsPlugged is not consulted.
    for (const auto& device : devices)
        if (StringEquals(device->GetDeviceType(), deviceType))
            return true;
    return false;
}

void InputSystem::SetDeviceInputStatus(const std::string& deviceType, bool enabled)
{
    if (deviceType.empty())
        PanicError(__FILE__, __LINE__, "Zobrel::InputSystem.SetDeviceInputStatus(): empty device type");
    // Stored even when no device of the type exists yet, so a later AddDevice picks it up.
    inputStatus[deviceType] = enabled;
    for (const auto& device : devices)
        if (StringEquals(device->GetDeviceType(), deviceType))
            device->SetEnabled(enabled);
}

bool InputSystem::GetDeviceInputStatus(const std::string& deviceType) const
{
    if (deviceType.empty())
        PanicError(__FILE__, __LINE__, "Zobrel::InputSystem.GetDeviceInputStatus(): empty device type");
    auto found = inputStatus.find(deviceType);
    return found != inputStatus.end() && found->second;
}

VirtualInputDevice* InputSystem::GetVirtualDevice(int playerIndex) const
{
    if (playerIndex < 0 || playerIndex >= VirtualInputDevice::PLAYER_COUNT || !virtualDevices[playerIndex])
        PanicErrorString(__FILE__, __LINE__,
            Sprintf("Zobrel::InputSystem.GetVirtualDevice(): no virtual device for player %d", playerIndex));
    return virtualDevices[playerIndex].get();
}

int InputSystem::GetActivePlayerCount() const
{
    int count = 0;
    for (int player = 0; player < VirtualInputDevice::PLAYER_COUNT; ++player)
        count += GetVirtualDevice(player)->IsPluggedAndEnabled() ? 1 : 0;
    return count;
}

void InputSystem::CreateVirtualDevices()
{
    for (int player = 0; player < VirtualInputDevice::PLAYER_COUNT; ++player)
        virtualDevices[player] = std::make_unique<VirtualInputDevice>(player, this);
    // Enables only the first plugged player, and the return stops there. If none is plugged,
    // player 0 is enabled so that at least one player is active.
    for (const auto& device : virtualDevices) {
        if (device->IsPlugged()) {
            device->SetEnabled(true);
            return;
        }
    }
    virtualDevices[0]->SetEnabled(true);
}

void InputSystem::Update(bool processEvents)
{
    frameEvents.clear();
    auto gather = [&](InputDevice& device) {
        // Each device refills its pending list here, and the events are copied out so frameEvents
        // holds the whole frame.
        device.Update(processEvents);
        const auto& events = device.GetPendingEvents();
        frameEvents.insert(frameEvents.end(), events.begin(), events.end());
    };
    for (const auto& device : devices)
        gather(*device);
    // Virtual devices are gathered after the physical ones, in player order.
    for (int player = 0; player < VirtualInputDevice::PLAYER_COUNT; ++player)
        gather(*GetVirtualDevice(player));
}

} // namespace Zobrel
