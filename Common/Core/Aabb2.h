#pragma once

#include "Common/Core/Vector2.h"

namespace Zobrel {

// An axis-aligned box. An axis is empty when its min exceeds its max (a min
// equal to the max is a box of size 0); the box is empty when either axis is.
// The default box is the engine's empty one: min (0.1, 0.1), max (0, 0).
struct Aabb2 {
    Vector2 mins { 0.1f, 0.1f };
    Vector2 maxs { 0.0f, 0.0f };

    Aabb2() = default;
    // The box spanning two points.
    Aabb2(const Vector2& a, const Vector2& b);

    bool IsEmpty() const { return mins.x > maxs.x || mins.y > maxs.y; }
    float GetWidth() const;
    float GetHeight() const;
    Vector2 GetSize() const { return { GetWidth(), GetHeight() }; }
    // The min on an empty axis.
    Vector2 GetCenter() const;

    void IncludePoint(const Vector2& p);
    void IncludePoint(float x, float y) { IncludePoint(Vector2(x, y)); }
    void Include(const Aabb2& other);

    Aabb2 Intersect(const Aabb2& other) const;
    Aabb2 Intersect(const Vector2& a, const Vector2& b) const { return Intersect(Aabb2(a, b)); }
    // Bounds included; an empty box contains nothing.
    bool Contains(const Aabb2& other) const;
    bool Contains(const Vector2& a, const Vector2& b) const { return Contains(Aabb2(a, b)); }
    // Touching counts as intersecting.
    bool Intersects(const Aabb2& other) const;
    bool Intersects(const Vector2& a, const Vector2& b) const { return Intersects(Aabb2(a, b)); }
    bool OverlapsOnAnyAxis(const Aabb2& other) const;
    bool OverlapsOnAnyAxis(const Vector2& a, const Vector2& b) const { return OverlapsOnAnyAxis(Aabb2(a, b)); }

    Vector2 ClampPoint(const Vector2& p) const;
    Vector2 Interpolate(const Vector2& t) const { return { mins.x + (maxs.x - mins.x) * t.x, mins.y + (maxs.y - mins.y) * t.y }; }

    void SetCenterExtent(const Vector2& center, const Vector2& halfSize);
    // Positive amounts grow the box; negative ones shrink it, collapsing an
    // axis narrower than twice the amount to an empty axis at its centre.
    void Inflate(const Vector2& amount);
    // Scaled about the centre; a factor of 0 empties the axis.
    Aabb2 Scale(const Vector2& factor) const;

    bool EpsilonEqual(const Aabb2& other, float tolerance) const
    {
        return Zobrel::EpsilonEqual(mins, other.mins, tolerance) && Zobrel::EpsilonEqual(maxs, other.maxs, tolerance);
    }
};

} // namespace Zobrel
