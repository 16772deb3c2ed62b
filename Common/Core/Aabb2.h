#pragma once

#include "Common/Core/BasicBox.h"
#include "Common/Core/Vector2.h"

namespace Zobrel {

// An axis-aligned box. An axis is empty when its min exceeds its max (a min
// equal to the max is a box of size 0); the box is empty when either axis is.
// The default box is the engine's empty one: min (0.1, 0.1), max (0, 0).
struct Aabb2 : Detail::BasicBox<Aabb2, Vector2, float> {
    Aabb2()
        : BasicBox { { 0.1f, 0.1f }, { 0.0f, 0.0f } }
    {
    }
    // The box spanning two points.
    Aabb2(const Vector2& a, const Vector2& b)
        : BasicBox { { std::min(a.x, b.x), std::min(a.y, b.y) }, { std::max(a.x, b.x), std::max(a.y, b.y) } }
    {
    }

    using BasicBox::Contains;
    using BasicBox::IncludePoint;
    using BasicBox::Intersect;
    using BasicBox::Intersects;
    using BasicBox::OverlapsOnAnyAxis;

    void IncludePoint(float x, float y) { IncludePoint(Vector2(x, y)); }
    // The forms with two points act on the box they span.
    Aabb2 Intersect(const Vector2& a, const Vector2& b) const { return Intersect(Aabb2(a, b)); }
    bool Contains(const Vector2& a, const Vector2& b) const { return Contains(Aabb2(a, b)); }
    bool Intersects(const Vector2& a, const Vector2& b) const { return Intersects(Aabb2(a, b)); }
    bool OverlapsOnAnyAxis(const Vector2& a, const Vector2& b) const { return OverlapsOnAnyAxis(Aabb2(a, b)); }

    Vector2 Interpolate(const Vector2& t) const
    {
        return { mins.x + (maxs.x - mins.x) * t.x, mins.y + (maxs.y - mins.y) * t.y };
    }

    bool EpsilonEqual(const Aabb2& other, float tolerance) const
    {
        return Zobrel::EpsilonEqual(mins, other.mins, tolerance) && Zobrel::EpsilonEqual(maxs, other.maxs, tolerance);
    }

private:
    friend BasicBox;
};

} // namespace Zobrel
