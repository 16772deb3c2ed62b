#pragma once

#include "Common/Core/IntVector2.h"

namespace Zobrel {

// The integer twin of Aabb2 with inclusive bounds: an axis from 2 to 4 is 3
// wide, and an axis that an operation empties gets max = min - 1.
struct IntAabb2 {
    IntVector2 mins { 1, 1 };
    IntVector2 maxs { 0, 0 };

    IntAabb2() = default;
    IntAabb2(const IntVector2& a, const IntVector2& b);

    bool IsEmpty() const { return mins.x > maxs.x || mins.y > maxs.y; }
    int GetWidth() const;
    int GetHeight() const;
    IntVector2 GetSize() const { return { GetWidth(), GetHeight() }; }
    IntVector2 GetCenter() const;

    void IncludePoint(const IntVector2& p);
    void Include(const IntAabb2& other);
    IntAabb2 Intersect(const IntAabb2& other) const;
    bool Contains(const IntAabb2& other) const;
    bool Intersects(const IntAabb2& other) const;
    bool OverlapsOnAnyAxis(const IntAabb2& other) const;
    IntVector2 ClampPoint(const IntVector2& p) const;
    void SetCenterExtent(const IntVector2& center, const IntVector2& halfSize);
    void Inflate(const IntVector2& amount);
    IntAabb2 Scale(const Vector2& factor) const;

    bool EpsilonEqual(const IntAabb2& other, int tolerance) const
    {
        return mins.EpsilonEqual(other.mins, tolerance) && maxs.EpsilonEqual(other.maxs, tolerance);
    }
};

} // namespace Zobrel
