#pragma once

#include "Common/Input/InputDevice.h"
#include "Platforms/wxWidgets/InputEventQueue.h"
#include "Platforms/wxWidgets/JoystickSource.h"

#include <array>
#include <memory>

class wxJoystickEvent;
class wxWindow;

namespace Zobrel::wxWidgets {

// The first game controller: stick axes polled each frame, buttons 1 to 4
// from the platform's joystick events while the device is enabled.
class Joystick : public InputDevice {
public:
    explicit Joystick(std::unique_ptr<JoystickSource> source);
    ~Joystick() override;

    // Capturing sends the controller's button events to the window.
    void SetEnabled(bool state) override;
    bool IsPlugged() const override;
    void Update(bool processEvents) override;

    void OnJoystickEvent(const wxJoystickEvent& event);
    // The window that receives button events while enabled (the render
    // canvas); it may be set before or after the device is enabled.
    void SetCaptureWindow(wxWindow* window);
    // See InputEventQueue: buttons held when the game paused still report
    // their releases, as the capture goes on without the window's focus.
    void SetPaused(bool paused) { queuedEvents.SetPaused(paused); }

private:
    void Poll();

    std::unique_ptr<JoystickSource> source;
    wxWindow* captureWindow = nullptr;
    std::array<InputAxis*, JoystickSource::AXIS_COUNT> stickAxes {};
    InputAxis* buttonsState = nullptr;
    InputEventQueue queuedEvents;
};

} // namespace Zobrel::wxWidgets
