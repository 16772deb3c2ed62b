#pragma once

#include <string>

namespace Zobrel {

// Ties a component of a player's virtual device to a component of a physical
// device of the same player index.
struct VirtualBinding {
    enum Kind { AXIS = 0, BUTTON = 1 };

    int kind = AXIS;
    std::string virtualComponent;
    std::string deviceType;
    std::string physicalComponent;
};

} // namespace Zobrel
