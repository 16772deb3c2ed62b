#pragma once

namespace Zobrel {

// A value and its random spread.
struct RandomPair {
    float median = 0.0f;
    float variation = 0.0f;

    bool operator==(const RandomPair&) const = default;
};

} // namespace Zobrel
