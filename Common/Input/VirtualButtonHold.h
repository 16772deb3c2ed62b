#pragma once

#include "Common/Input/InputEvent.h"

#include <string>

namespace Zobrel {

// A press of a virtual button that lasts while the physical button that
// made it is held. The virtual button's own held state follows its last
// binding only, so with a second binding (the mouse and a key both as
// BUTTON_A) it cannot tell whether the press that started something still
// holds.
class VirtualButtonHold {
public:
    VirtualButtonHold() = default;
    // `press` is the virtual button's down event.
    explicit VirtualButtonHold(const InputEvent& press);

    // Whether the physical button of the press is still down on a plugged,
    // enabled player's device. A press made without a physical source
    // holds while the virtual button does.
    bool IsHeld() const;
    // Whether `event` is the release of the press: the virtual button's up
    // from the same physical button of the same player, or one made without
    // a physical source from any player.
    bool IsReleasedBy(const InputEvent& event) const;

private:
    int player = -1;
    std::string virtualComponent;
    std::string sourceDeviceType;
    std::string sourceComponentId;
};

} // namespace Zobrel
