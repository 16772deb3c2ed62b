#pragma once

#include "Common/Core/Vector2.h"
#include "Common/Input/InputComponent.h"
#include "Common/Input/InputEvent.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zobrel {

// A source of input: named buttons and axes whose state can be read at any
// time, and the events the device produced in its last per-frame Update.
class InputDevice {
public:
    InputDevice(std::string deviceType, int deviceIndex);
    virtual ~InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    virtual bool IsEnabled() const { return enabled; }
    virtual void SetEnabled(bool state) { enabled = state; }
    virtual bool IsPlugged() const { return true; }
    // Refills pendingEvents with this frame's events.
    virtual void Update(bool processEvents) = 0;

    const std::string& GetDeviceType() const { return deviceType; }
    int GetDeviceIndex() const { return deviceIndex; }

    void AddComponent(InputComponent* component);
    InputAxis* AddAxis(const std::string& name, float initialValue, float rangeMin, float rangeMax);
    InputButton* AddButton(const std::string& name);

    InputComponent* GetComponent(const std::string& name) const;
    InputButton* GetButton(const std::string& name) const;
    InputAxis* GetAxis(const std::string& name) const;
    InputComponent* GetComponentSafe(const std::string& name) const;
    InputButton* GetButtonSafe(const std::string& name) const;
    InputAxis* GetAxisSafe(const std::string& name) const;

    bool IsButtonPressed(const std::string& name) const;
    float GetAxisValue(const std::string& name) const;
    float GetAxisRangeMin(const std::string& name) const;
    float GetAxisRangeMax(const std::string& name) const;
    Vector2 GetAxisRange(const std::string& name) const;
    void SetAxisValue(const std::string& name, float raw);
    void SetAxisRange(const std::string& name, float min, float max);
    void SetAxisRangeMin(const std::string& name, float min);
    void SetAxisRangeMax(const std::string& name, float max);
    void SetButtonState(const std::string& name, bool pressed);

    const std::vector<InputEvent>& GetPendingEvents() const { return pendingEvents; }
    void ClearEvents() { pendingEvents.clear(); }
    void PushEvent(const InputEvent& event) { pendingEvents.push_back(event); }
    void EmitAxisChangeEvents();
    void EmitButtonChangeEvents();
    // Names of the buttons that are down, in ascending order.
    std::vector<std::string> GetPressedButtonNames() const;

protected:
    // Names compare byte-wise, so iteration is in ascending byte order.
    using ComponentMap = std::map<std::string, std::unique_ptr<InputComponent>>;
    const ComponentMap& GetComponents() const { return components; }

private:
    // `kind` is "button", "axis" or "component".
    [[noreturn]] void PanicMissingComponent(const char* kind, const std::string& name) const;

    const std::string deviceType;
    const int deviceIndex;
    bool enabled = false;
    ComponentMap components;
    std::vector<InputEvent> pendingEvents;
};

} // namespace Zobrel
