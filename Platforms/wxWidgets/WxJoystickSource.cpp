#include "Platforms/wxWidgets/WxJoystickSource.h"

#include <wx/joystick.h>

namespace Zobrel::wxWidgets {

WxJoystickSource::WxJoystickSource()
    : joystick(std::make_unique<wxJoystick>(wxJOYSTICK1))
{
}

WxJoystickSource::~WxJoystickSource() = default;

bool WxJoystickSource::IsOk() const { return joystick->IsOk(); }

int WxJoystickSource::GetPosition(Axis axis) const
{
    switch (axis) {
    case X:
        return joystick->GetPosition().x;
    case Y:
        return joystick->GetPosition().y;
    case Z:
        return joystick->GetZPosition();
    case U:
        return joystick->GetUPosition();
    case V:
        return joystick->GetVPosition();
    case RUDDER:
        return joystick->GetRudderPosition();
    default:
        return 0;
    }
}

namespace {

using RangeEnd = int (wxJoystick::*)() const;

// The capability calls of each axis, in the order of JoystickSource::Axis.
const struct {
    RangeEnd min;
    RangeEnd max;
} AXIS_RANGES[JoystickSource::AXIS_COUNT] = {
    { &wxJoystick::GetXMin, &wxJoystick::GetXMax },
    { &wxJoystick::GetYMin, &wxJoystick::GetYMax },
    { &wxJoystick::GetZMin, &wxJoystick::GetZMax },
    { &wxJoystick::GetUMin, &wxJoystick::GetUMax },
    { &wxJoystick::GetVMin, &wxJoystick::GetVMax },
    { &wxJoystick::GetRudderMin, &wxJoystick::GetRudderMax },
};

} // namespace

// Without a controller wxWidgets still reports the full ranges; a missing
// controller has none, so that its axes keep their values.
int WxJoystickSource::GetMin(Axis axis) const { return IsOk() ? (*joystick.*AXIS_RANGES[axis].min)() : 0; }

int WxJoystickSource::GetMax(Axis axis) const { return IsOk() ? (*joystick.*AXIS_RANGES[axis].max)() : 0; }

int WxJoystickSource::GetButtonState() const { return IsOk() ? joystick->GetButtonState() : 0; }

void WxJoystickSource::Capture(wxWindow* window) { joystick->SetCapture(window, 0); }

void WxJoystickSource::ReleaseCapture() { joystick->ReleaseCapture(); }

} // namespace Zobrel::wxWidgets
