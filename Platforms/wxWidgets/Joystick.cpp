/*
 * Exposes the first controller as an input device with six stick axes, a raw button-bits axis and
 * named buttons. Button presses arrive as wxWidgets joystick events, pass the pause rules of the
 * event queue, and wait there until Update hands them over. Each Update then emits the axis
 * changes polled in the previous frame before polling again. Enabling the device captures the
 * controller to the window, if one is set, and disabling releases it.
 */
#include "Platforms/wxWidgets/Joystick.h"

#include <wx/event.h>

namespace Zobrel::wxWidgets {

namespace {

// Ordered as JoystickSource::Axis, so an index names both the source axis and its slot in
// stickAxes.
const char* const STICK_AXIS_NAMES[JoystickSource::AXIS_COUNT] = { "X", "Y", "Z", "U", "V", "RUDDER" };

// Each mask is the single bit an event's button change carries for that button.
const struct {
    const char* name;
    int mask;
} MASKED_BUTTONS[] = { { "BUTTON1", 1 }, { "BUTTON2", 2 }, { "BUTTON3", 4 }, { "BUTTON4", 8 } };

} // namespace

Joystick::Joystick(std::unique_ptr<JoystickSource> source)
    : InputDevice("JOYSTICK", 0)
    , source(std::move(source))
{
    for (int axis = 0; axis < JoystickSource::AXIS_COUNT; ++axis)
        stickAxes[axis] = AddAxis(STICK_AXIS_NAMES[axis], 0.0f, 0.0f, 0.0f);
    buttonsState = AddAxis("BUTTONS_STATE", 0.0f, 0.0f, 0.0f);
    for (const auto& button : MASKED_BUTTONS)
        AddButton(button.name);
    AddButton("BACK");
    AddButton("START");
}

Joystick::~Joystick() = default;

void Joystick::SetEnabled(bool state)
{
    // Enabling before a window is set only marks the device enabled; SetCaptureWindow captures
    // later.
    if (state && captureWindow)
        source->Capture(captureWindow);
    else if (!state)
        source->ReleaseCapture();
    InputDevice::SetEnabled(state);
}

void Joystick::SetCaptureWindow(wxWindow* window)
{
    captureWindow = window;
    if (IsEnabled())
        SetEnabled(true);
}

bool Joystick::IsPlugged() const { return source->IsOk(); }

void Joystick::OnJoystickEvent(const wxJoystickEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_JOY_BUTTON_DOWN && type != wxEVT_JOY_BUTTON_UP)
        return;
    const bool pressed = type == wxEVT_JOY_BUTTON_DOWN;
    for (const auto& button : MASKED_BUTTONS) {
        // Compared for equality, so a change that matches none of the four masks is ignored.
        if (event.GetButtonChange() != button.mask)
            continue;
        if (!queuedEvents.TakesButton(*this, button.name, pressed))
            return;
        SetButtonState(button.name, pressed);
        queuedEvents.Push({ pressed ? INPUT_BUTTON_DOWN : INPUT_BUTTON_UP, GetDeviceType(), GetDeviceIndex(),
                            button.name });
        return;
    }
}

void Joystick::Update(bool)
{
    ClearEvents();
    queuedEvents.MoveTo(*this);
    // This frame reports what the previous frame polled.
    EmitAxisChangeEvents();
    Poll();
}

void Joystick::Poll()
{
    // A missing controller has nothing to report; reading it anyway would
    // turn the platform's placeholder positions into stick movements.
    if (!source->IsOk())
        return;
    for (int index = 0; index < JoystickSource::AXIS_COUNT; ++index) {
        const auto axis = static_cast<JoystickSource::Axis>(index);
        const int min = source->GetMin(axis);
        const int max = source->GetMax(axis);
        // A range of zero width would divide by zero; that axis keeps its last value.
        if (max == min)
            continue;
        // Scales to 0..1: with min 0, max 65535 and position 32767 the value is about 0.5.
        stickAxes[index]->SetValue(static_cast<float>(source->GetPosition(axis) - min)
                                   / static_cast<float>(max - min));
        stickAxes[index]->SetRange(0.0f, 1.0f);
    }
    // The raw bits as a number: buttons 1 and 3 down gives 5.0.
    buttonsState->SetValue(static_cast<float>(source->GetButtonState()));
}

} // namespace Zobrel::wxWidgets
