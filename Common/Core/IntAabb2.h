#pragma once

#include "Common/Core/BasicBox.h"
#include "Common/Core/IntVector2.h"

namespace Zobrel {

// The integer twin of Aabb2 with inclusive bounds: an axis from 2 to 4 is 3
// wide, and an axis that an operation empties gets max = min - 1.
struct IntAabb2 : Detail::BasicBox<IntAabb2, IntVector2, int> {
    IntAabb2()
        : BasicBox { { 1, 1 }, { 0, 0 } }
    {
    }
    IntAabb2(const IntVector2& a, const IntVector2& b)
        : BasicBox { { std::min(a.x, b.x), std::min(a.y, b.y) }, { std::max(a.x, b.x), std::max(a.y, b.y) } }
    {
    }

    bool EpsilonEqual(const IntAabb2& other, int tolerance) const
    {
        return mins.EpsilonEqual(other.mins, tolerance) && maxs.EpsilonEqual(other.maxs, tolerance);
    }

private:
    friend BasicBox;
};

} // namespace Zobrel
