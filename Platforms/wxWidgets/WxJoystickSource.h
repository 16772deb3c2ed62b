#pragma once

#include "Platforms/wxWidgets/JoystickSource.h"

#include <memory>

class wxJoystick;

namespace Zobrel::wxWidgets {

// The first joystick through wxWidgets, which reads the kernel's joystick
// node in a thread of its own.
class WxJoystickSource : public JoystickSource {
public:
    WxJoystickSource();
    ~WxJoystickSource() override;

    bool IsOk() const override;
    int GetPosition(Axis axis) const override;
    int GetMin(Axis axis) const override;
    int GetMax(Axis axis) const override;
    int GetButtonState() const override;
    void Capture(wxWindow* window) override;
    void ReleaseCapture() override;

private:
    std::unique_ptr<wxJoystick> joystick;
    // wxWidgets' reader thread of the joystick node, 0 when none was seen
    // starting.
    int readerThread = 0;
};

} // namespace Zobrel::wxWidgets
