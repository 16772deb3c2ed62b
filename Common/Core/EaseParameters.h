#pragma once

namespace Zobrel {

// The easing settings of a marker.
struct EaseParameters {
    float t0 = 0.0f;
    float t1 = 0.0f;
    float scale = 0.5f;

    bool operator==(const EaseParameters&) const = default;
};

} // namespace Zobrel
