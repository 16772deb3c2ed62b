#include "Platforms/wxWidgets/Mouse.h"

#include <wx/event.h>

namespace Zobrel::wxWidgets {

Mouse::Mouse()
    : InputDevice("MOUSE", 0)
{
    AddAxis("X", 0.0f, 0.0f, 0.0f);
    AddAxis("Y", 0.0f, 0.0f, 0.0f);
    AddButton("LEFT_BUTTON");
    AddButton("RIGHT_BUTTON");
    AddButton("WHEEL_UP");
    AddButton("WHEEL_DOWN");
}

void Mouse::SetPosition(int x, int y)
{
    SetAxisValue("X", static_cast<float>(x));
    SetAxisValue("Y", static_cast<float>(y));
}

void Mouse::QueueButton(const char* name, bool pressed)
{
    if (!queuedEvents.TakesButton(*this, name, pressed))
        return;
    SetButtonState(name, pressed);
    queuedEvents.Push({ pressed ? INPUT_BUTTON_DOWN : INPUT_BUTTON_UP, GetDeviceType(), GetDeviceIndex(), name });
}

void Mouse::OnMouseEvent(const wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    // Any other event tells which buttons are down as it is made.
    if (!event.IsButton()) {
        if (!event.LeftIsDown())
            queuedEvents.ForgetPausedPress("LEFT_BUTTON");
        if (!event.RightIsDown())
            queuedEvents.ForgetPausedPress("RIGHT_BUTTON");
    }
    // A double click is the platform's name for the second press.
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
        QueueButton("LEFT_BUTTON", true);
    else if (type == wxEVT_LEFT_UP)
        QueueButton("LEFT_BUTTON", false);
    else if (type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_DCLICK)
        QueueButton("RIGHT_BUTTON", true);
    else if (type == wxEVT_RIGHT_UP)
        QueueButton("RIGHT_BUTTON", false);
    // GTK reports sideways scrolling as wheel events too; only the vertical
    // wheel is a wheel here.
    else if (event.GetWheelRotation() != 0 && event.GetWheelAxis() != wxMOUSE_WHEEL_HORIZONTAL
        && queuedEvents.TakesTurns()) {
        const char* name = event.GetWheelRotation() < 0 ? "WHEEL_DOWN" : "WHEEL_UP";
        // A notch is a press and a release at once; the button never stays down.
        queuedEvents.Push({ INPUT_BUTTON_DOWN, GetDeviceType(), GetDeviceIndex(), name });
        queuedEvents.Push({ INPUT_BUTTON_UP, GetDeviceType(), GetDeviceIndex(), name });
    }
}

void Mouse::Update(bool)
{
    ClearEvents();
    queuedEvents.MoveTo(*this);
    EmitAxisChangeEvents();
}

} // namespace Zobrel::wxWidgets
