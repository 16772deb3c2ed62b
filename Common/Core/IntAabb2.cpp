/*
 * Implements IntAabb2 by pairing each axis's min and max into a Detail::BoxAxis and applying the
 * same one-axis operation to x and then to y. The mutating methods use the non-const pairs, which
 * write into the box. Intersect, Contains and the overlap tests compare the fields directly.
 */
#include "Common/Core/IntAabb2.h"

#include "Common/Core/BoxAxis.h"

namespace Zobrel {

namespace {

    Detail::BoxAxis<int> XAxis(IntAabb2& box) { return { box.mins.x, box.maxs.x }; }
    Detail::BoxAxis<int> YAxis(IntAabb2& box) { return { box.mins.y, box.maxs.y }; }
    Detail::BoxAxis<const int> XAxis(const IntAabb2& box) { return { box.mins.x, box.maxs.x }; }
    Detail::BoxAxis<const int> YAxis(const IntAabb2& box) { return { box.mins.y, box.maxs.y }; }

} // namespace

// The corners may come in any order: (5,1) and (2,3) give mins (2,1) and maxs (5,3).
IntAabb2::IntAabb2(const IntVector2& a, const IntVector2& b)
    : mins(std::min(a.x, b.x), std::min(a.y, b.y))
    , maxs(std::max(a.x, b.x), std::max(a.y, b.y))
{
}

int IntAabb2::GetWidth() const { return XAxis(*this).GetWidth(); }
int IntAabb2::GetHeight() const { return YAxis(*this).GetWidth(); }
IntVector2 IntAabb2::GetCenter() const { return { XAxis(*this).GetCenter(), YAxis(*this).GetCenter() }; }

void IntAabb2::IncludePoint(const IntVector2& p)
{
    XAxis(*this).IncludePoint(p.x);
    YAxis(*this).IncludePoint(p.y);
}

void IntAabb2::Include(const IntAabb2& other)
{
    XAxis(*this).Include(other.mins.x, other.maxs.x);
    YAxis(*this).Include(other.mins.y, other.maxs.y);
}

IntAabb2 IntAabb2::Intersect(const IntAabb2& other) const
{
    // There is no emptiness check: x ranges 0..2 and 5..8 give a min of 5 and a max of 2.
    IntAabb2 result;
    result.mins = { std::max(mins.x, other.mins.x), std::max(mins.y, other.mins.y) };
    result.maxs = { std::min(maxs.x, other.maxs.x), std::min(maxs.y, other.maxs.y) };
    return result;
}

bool IntAabb2::Contains(const IntAabb2& other) const
{
    // An empty box contains nothing. Because bounds are inclusive, two equal boxes contain each
    // other.
    return !IsEmpty() && other.mins.x >= mins.x && other.maxs.x <= maxs.x && other.mins.y >= mins.y
        && other.maxs.y <= maxs.y;
}

bool IntAabb2::Intersects(const IntAabb2& other) const
{
    return Detail::RangesOverlap(mins.x, maxs.x, other.mins.x, other.maxs.x)
        && Detail::RangesOverlap(mins.y, maxs.y, other.mins.y, other.maxs.y);
}

bool IntAabb2::OverlapsOnAnyAxis(const IntAabb2& other) const
{
    // One axis is enough here. Boxes x 0..2, y 0..2 and x 1..3, y 5..6 overlap on x only, so this
    // is true while Intersects is false.
    return Detail::RangesOverlap(mins.x, maxs.x, other.mins.x, other.maxs.x)
        || Detail::RangesOverlap(mins.y, maxs.y, other.mins.y, other.maxs.y);
}

IntVector2 IntAabb2::ClampPoint(const IntVector2& p) const
{
    return { XAxis(*this).ClampPoint(p.x), YAxis(*this).ClampPoint(p.y) };
}

void IntAabb2::SetCenterExtent(const IntVector2& center, const IntVector2& halfSize)
{
    XAxis(*this).SetCenterExtent(center.x, halfSize.x);
    YAxis(*this).SetCenterExtent(center.y, halfSize.y);
}

void IntAabb2::Inflate(const IntVector2& amount)
{
    XAxis(*this).Inflate(amount.x);
    YAxis(*this).Inflate(amount.y);
}

IntAabb2 IntAabb2::Scale(const Vector2& factor) const
{
    // Scales a copy and leaves the box itself unchanged.
    IntAabb2 result = *this;
    XAxis(result).Scale(factor.x);
    YAxis(result).Scale(factor.y);
    return result;
}

} // namespace Zobrel
