#pragma once

#include <cstdint>
#include <string>

namespace Zobrel {

class InputDevice;
class VirtualInputDevice;

enum InputEventType {
    INPUT_UNKNOWN = 0,
    INPUT_BUTTON_DOWN = 1,
    INPUT_BUTTON_UP = 2,
    INPUT_BUTTON_REPEAT = 3,
    INPUT_CHARACTER = 4,
    INPUT_AXIS_CHANGE = 5,
};

// One thing that happened on a device during a frame. A plain value: devices
// queue copies, the input system gathers them, controls read them.
struct InputEvent {
    int type = INPUT_UNKNOWN;
    std::string deviceType;
    int deviceIndex = 0;
    std::string componentId;
    // For a "VIRTUAL" event, the physical device type and component whose
    // event it re-issues; empty when it was made otherwise (by a script).
    std::string sourceDeviceType;
    std::string sourceComponentId;

    InputEvent() = default;
    InputEvent(int type, std::string deviceType, int deviceIndex, std::string componentId);

    // The value reads as 0 unless the type says it holds one.
    std::uint16_t GetCharacter() const { return type == INPUT_CHARACTER ? value_.character : 0; }
    float GetAxisValue() const { return type == INPUT_AXIS_CHANGE ? value_.axisValue : 0.0f; }
    void SetCharacter(std::uint16_t character) { value_.character = character; }
    void SetAxisValue(float value) { value_.axisValue = value; }

    bool IsType(int t) const { return type == t; }
    bool IsButtonDown(const std::string& device, const std::string& component) const;
    bool IsButtonUp(const std::string& device, const std::string& component) const;
    bool IsButtonRepeat(const std::string& device, const std::string& component) const;
    bool IsButtonDownOrRepeat(const std::string& device, const std::string& component) const;
    bool IsCharacter(const std::string& device) const;
    bool IsAxisChange(const std::string& device, const std::string& component) const;
    bool IsAnyOf2AxesChange(const std::string& device, const std::string& c1, const std::string& c2) const;
    bool IsAnyOf3AxesChange(const std::string& device, const std::string& c1, const std::string& c2,
                            const std::string& c3) const;

    // The same questions about the players' virtual devices, whichever player.
    bool IsVirtualButtonDown(const std::string& component) const;
    bool IsVirtualButtonUp(const std::string& component) const;
    bool IsVirtualButtonRepeat(const std::string& component) const;
    bool IsVirtualButtonDownOrRepeat(const std::string& component) const;
    bool IsVirtualAxisChange(const std::string& component) const;
    bool IsVirtualAnyOf2AxesChange(const std::string& c1, const std::string& c2) const;
    bool IsVirtualAnyOf3AxesChange(const std::string& c1, const std::string& c2, const std::string& c3) const;

    // The physical device that made the event; fatal when it is not
    // registered (every "VIRTUAL" event included).
    InputDevice* GetDevice() const;
    // The player's virtual device for a "VIRTUAL" event, else null.
    VirtualInputDevice* GetVirtualDevice() const;

private:
    bool IsOn(int t, const std::string& device, const std::string& component) const;

    union Value {
        std::uint16_t character;
        float axisValue;
    } value_ { .axisValue = 0.0f };
};

} // namespace Zobrel
