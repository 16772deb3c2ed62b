#pragma once

#include "Common/Input/InputSystem.h"

namespace Zobrel::wxWidgets {

// The desktop's devices: mouse, keyboard and the first joystick, all index 0.
class InputSystem : public Zobrel::InputSystem {
public:
    InputSystem();
    ~InputSystem() override;
};

} // namespace Zobrel::wxWidgets
