#pragma once

#include "Common/Input/InputDevice.h"
#include "Common/Input/VirtualBinding.h"

#include <vector>

namespace Zobrel {

class InputSystem;

// The logical controller of one player (0..3): abstract buttons and a cursor
// that follow the physical components bound to them.
class VirtualInputDevice : public InputDevice {
public:
    static constexpr int PLAYER_COUNT = 4;

    VirtualInputDevice(int playerIndex, InputSystem* inputSystem);
    ~VirtualInputDevice() override;

    static VirtualInputDevice* Get(int playerIndex);

    bool IsPlugged() const override;
    void Update(bool processEvents) override;

    int GetPlayerIndex() const { return GetDeviceIndex(); }
    bool IsPluggedAndEnabled() const { return IsEnabled() && IsPlugged(); }
    bool IsCursorPosValid() const { return true; }

    void Bind(const std::string& virtualComponent, const std::string& deviceType,
              const std::string& physicalComponent);
    void ClearBindings() { bindings.clear(); }
    void SetupStandardBindings();
    void Disconnect() { }
    const std::vector<VirtualBinding>& GetBindings() const { return bindings; }

    InputDevice* GetAssociatedDevice(const std::string& deviceType) const;
    // The cursor in the coordinates of the application's virtual extent.
    Vector2 GetCursorPos() const;
    void TranslateEvent(const InputEvent& event);

private:
    void CopyBoundState(const VirtualBinding& binding, const InputDevice& device);

    InputSystem* const inputSystem;
    std::vector<VirtualBinding> bindings;
};

} // namespace Zobrel
