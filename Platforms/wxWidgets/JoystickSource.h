#pragma once

class wxWindow;

namespace Zobrel::wxWidgets {

// The first game controller as the joystick device reads it: positions and
// their ranges from the controller's capabilities, and the button bits.
class JoystickSource {
public:
    enum Axis { X, Y, Z, U, V, RUDDER, AXIS_COUNT };

    virtual ~JoystickSource() = default;

    // Whether a controller answers.
    virtual bool IsOk() const = 0;
    virtual int GetPosition(Axis axis) const = 0;
    virtual int GetMin(Axis axis) const = 0;
    virtual int GetMax(Axis axis) const = 0;
    // Bit 0 is button 1.
    virtual int GetButtonState() const = 0;
    // Button events go to the window while captured.
    virtual void Capture(wxWindow* window) = 0;
    virtual void ReleaseCapture() = 0;
};

} // namespace Zobrel::wxWidgets
