/*
 * Builds the desktop input system: a mouse, a keyboard and a joystick reading wxWidgets'
 * controller, each added to the base system, then its virtual devices.
 */
#include "Platforms/wxWidgets/InputSystem.h"

#include "Common/Core/SubSystemSingleton.h"
#include "Platforms/wxWidgets/Joystick.h"
#include "Platforms/wxWidgets/Keyboard.h"
#include "Platforms/wxWidgets/Mouse.h"
#include "Platforms/wxWidgets/WxJoystickSource.h"

namespace Zobrel {

namespace wxWidgets {

InputSystem::InputSystem()
{
    AddDevice(new Mouse);
    AddDevice(new Keyboard);
    AddDevice(new Joystick(std::make_unique<WxJoystickSource>()));
    CreateVirtualDevices();
}

InputSystem::~InputSystem() = default;

} // namespace wxWidgets

} // namespace Zobrel
