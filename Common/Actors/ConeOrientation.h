#pragma once

namespace Zobrel {

// The corner of a turnable page that its curl starts from. Held in 32 bits
// and archived as its integer value.
enum ConeOrientation : int {
    CONE_ORIENTATION_TOP_LEFT = 0,
    CONE_ORIENTATION_TOP_RIGHT = 1,
    CONE_ORIENTATION_BOTTOM_RIGHT = 2,
    CONE_ORIENTATION_BOTTOM_LEFT = 3,
};

} // namespace Zobrel
