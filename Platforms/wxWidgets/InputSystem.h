#pragma once

#include "Common/Input/InputSystem.h"

namespace Zobrel::wxWidgets {

// The desktop's devices: mouse, keyboard and the first joystick, all index 0.
class InputSystem : public Zobrel::InputSystem {
public:
    InputSystem();
    ~InputSystem() override;
};

// Makes InputSystem::GetInstance answer the desktop input system. The
// program's start-up calls it once, before it creates the input system; the
// input interfaces never link the platform.
void InstallPlatformInput();

} // namespace Zobrel::wxWidgets
