#pragma once

#include "Common/Input/InputDevice.h"
#include "Common/Input/VirtualInputDevice.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zobrel {

// Owns every input device, updates them once per frame and gathers their
// events into the frame's list. Platforms derive from it to create their
// physical devices.
class InputSystem {
public:
    // Defined by the platform, which knows the type that was created.
    static InputSystem* GetInstance();

    InputSystem();
    virtual ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // Physical devices, then players 0..3, each appends its events in turn.
    virtual void Update(bool processEvents);

    void AddDevice(InputDevice* device);
    InputDevice* FindDevice(const std::string& deviceType, int deviceIndex) const;
    InputDevice* GetDevice(const std::string& deviceType, int deviceIndex) const;
    bool IsDeviceOfTypePlugged(const std::string& deviceType) const;
    void SetDeviceInputStatus(const std::string& deviceType, bool enabled);
    bool GetDeviceInputStatus(const std::string& deviceType) const;
    VirtualInputDevice* GetVirtualDevice(int playerIndex) const;
    int GetActivePlayerCount() const;

    const std::vector<InputEvent>& GetFrameEvents() const { return frameEvents; }
    bool HasDeviceListChanged() const { return deviceListChanged; }

protected:
    void CreateVirtualDevices();

private:
    std::vector<std::unique_ptr<InputDevice>> devices;
    std::array<std::unique_ptr<VirtualInputDevice>, VirtualInputDevice::PLAYER_COUNT> virtualDevices;
    std::map<std::string, bool> inputStatus;
    bool deviceListChanged = false;
    std::vector<InputEvent> frameEvents;
};

} // namespace Zobrel
