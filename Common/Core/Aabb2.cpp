/*
 * Implements the float box by viewing each axis as a BoxAxis of references to its min and max. The
 * per-axis rules for width, centre, inclusion, clamping, inflation and scaling therefore run once
 * on x and once on y and write straight into the box. Intersect and the overlap tests compare raw
 * bounds instead.
 */
#include "Common/Core/Aabb2.h"

#include "Common/Core/BoxAxis.h"

namespace Zobrel {

namespace {

    // Reference views: writes through the non-const forms change the box itself.
    Detail::BoxAxis<float> XAxis(Aabb2& box) { return { box.mins.x, box.maxs.x }; }
    Detail::BoxAxis<float> YAxis(Aabb2& box) { return { box.mins.y, box.maxs.y }; }
    Detail::BoxAxis<const float> XAxis(const Aabb2& box) { return { box.mins.x, box.maxs.x }; }
    Detail::BoxAxis<const float> YAxis(const Aabb2& box) { return { box.mins.y, box.maxs.y }; }

} // namespace

// Corners may come in any order: (3, 1) and (1, 4) give mins (1, 1) and maxs (3, 4).
Aabb2::Aabb2(const Vector2& a, const Vector2& b)
    : mins(std::min(a.x, b.x), std::min(a.y, b.y))
    , maxs(std::max(a.x, b.x), std::max(a.y, b.y))
{
}

float Aabb2::GetWidth() const { return XAxis(*this).GetWidth(); }
float Aabb2::GetHeight() const { return YAxis(*this).GetWidth(); }
Vector2 Aabb2::GetCenter() const { return { XAxis(*this).GetCenter(), YAxis(*this).GetCenter() }; }

void Aabb2::IncludePoint(const Vector2& p)
{
    XAxis(*this).IncludePoint(p.x);
    YAxis(*this).IncludePoint(p.y);
}

void Aabb2::Include(const Aabb2& other)
{
    XAxis(*this).Include(other.mins.x, other.maxs.x);
    YAxis(*this).Include(other.mins.y, other.maxs.y);
}

// Not checked for emptiness: (0, 0)-(2, 2) with (3, 3)-(5, 5) gives mins (3, 3) and maxs (2, 2).
Aabb2 Aabb2::Intersect(const Aabb2& other) const
{
    Aabb2 result;
    result.mins = { std::max(mins.x, other.mins.x), std::max(mins.y, other.mins.y) };
    result.maxs = { std::min(maxs.x, other.maxs.x), std::min(maxs.y, other.maxs.y) };
    return result;
}

bool Aabb2::Contains(const Aabb2& other) const
{
    // An empty box contains nothing; bounds that touch count as inside.
    return !IsEmpty() && other.mins.x >= mins.x && other.maxs.x <= maxs.x && other.mins.y >= mins.y
        && other.maxs.y <= maxs.y;
}

bool Aabb2::Intersects(const Aabb2& other) const
{
    // Touching edges overlap: a max x of 2 against a min x of 2 passes, since 2 <= 2.
    return Detail::RangesOverlap(mins.x, maxs.x, other.mins.x, other.maxs.x)
        && Detail::RangesOverlap(mins.y, maxs.y, other.mins.y, other.maxs.y);
}

bool Aabb2::OverlapsOnAnyAxis(const Aabb2& other) const
{
    return Detail::RangesOverlap(mins.x, maxs.x, other.mins.x, other.maxs.x)
        || Detail::RangesOverlap(mins.y, maxs.y, other.mins.y, other.maxs.y);
}

Vector2 Aabb2::ClampPoint(const Vector2& p) const
{
    return { XAxis(*this).ClampPoint(p.x), YAxis(*this).ClampPoint(p.y) };
}

void Aabb2::SetCenterExtent(const Vector2& center, const Vector2& halfSize)
{
    XAxis(*this).SetCenterExtent(center.x, halfSize.x);
    YAxis(*this).SetCenterExtent(center.y, halfSize.y);
}

void Aabb2::Inflate(const Vector2& amount)
{
    XAxis(*this).Inflate(amount.x);
    YAxis(*this).Inflate(amount.y);
}

Aabb2 Aabb2::Scale(const Vector2& factor) const
{
    // Scales a copy, leaving this box unchanged.
    Aabb2 result = *this;
    XAxis(result).Scale(factor.x);
    YAxis(result).Scale(factor.y);
    return result;
}

} // namespace Zobrel
