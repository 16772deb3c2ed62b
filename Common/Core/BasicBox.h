#pragma once

#include "Common/Core/Vector2.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

namespace Zobrel::Detail {

// The per-axis rules shared by the float and the integer boxes. An axis is
// empty when its min exceeds its max. Integer axes count both bounds (a
// width of max - min + 1) and mark an emptied axis with max = min - 1 where
// float axes use min - 0.1.
template <class T>
struct BoxAxis {
    using Value = std::remove_const_t<T>;

    T& min;
    T& max;

    static constexpr bool INCLUSIVE = !std::is_floating_point_v<Value>;
    static constexpr Value EMPTY_GAP = INCLUSIVE ? Value(1) : Value(0.1);

    bool IsEmpty() const { return min > max; }
    Value GetWidth() const
    {
        if constexpr (INCLUSIVE)
            return IsEmpty() ? Value(0) : max - min + 1;
        else
            return max > min ? max - min : Value(0);
    }
    Value GetCenter() const
    {
        if (IsEmpty())
            return min;
        if constexpr (INCLUSIVE)
            return (min + max) / 2;
        else
            return (min + max) * Value(0.5);
    }
    void MakeEmptyAt(Value value)
    {
        min = value;
        max = value - EMPTY_GAP;
    }

    void IncludePoint(Value p)
    {
        if (IsEmpty()) {
            min = max = p;
        } else {
            min = std::min(min, p);
            max = std::max(max, p);
        }
    }

    void Include(Value otherMin, Value otherMax)
    {
        if (otherMin > otherMax)
            return;
        if (IsEmpty()) {
            min = otherMin;
            max = otherMax;
        } else {
            min = std::min(min, otherMin);
            max = std::max(max, otherMax);
        }
    }

    Value ClampPoint(Value p) const
    {
        if (p <= min)
            return min;
        if (p <= max)
            return p;
        return IsEmpty() ? min : max;
    }

    void SetCenterExtent(Value center, Value half)
    {
        if (half <= Value(0)) {
            min = max = center;
        } else {
            min = center - half;
            max = center + half;
        }
    }

    void Inflate(Value amount)
    {
        if (amount > Value(0)) {
            if (IsEmpty())
                max = min + amount, min -= amount;
            else
                min -= amount, max += amount;
        } else if (amount < Value(0) && !IsEmpty()) {
            const Value inward = -amount;
            if (max - min >= inward * 2)
                min += inward, max -= inward;
            else
                MakeEmptyAt(GetCenter());
        }
    }

    // Grows or shrinks the axis about its centre.
    void Scale(float factor)
    {
        if (factor == 0.0f || IsEmpty()) {
            MakeEmptyAt(min);
            return;
        }
        const Value outward = static_cast<Value>((std::abs(factor) - 1.0f) * 0.5f * static_cast<float>(GetWidth()));
        min -= outward;
        max += outward;
    }
};

template <class T>
bool RangesOverlap(T minA, T maxA, T minB, T maxB)
{
    return std::max(minA, minB) <= std::min(maxA, maxB);
}

// The operations of the float and the integer box, over their corner type
// (with fields x and y) and their scalar type. `Box` is the derived box type
// that the operations return.
template <class Box, class Point, class Scalar>
struct BasicBox {
    Point mins;
    Point maxs;

    bool IsEmpty() const { return mins.x > maxs.x || mins.y > maxs.y; }
    Scalar GetWidth() const { return XAxis().GetWidth(); }
    Scalar GetHeight() const { return YAxis().GetWidth(); }
    Point GetSize() const { return { GetWidth(), GetHeight() }; }
    // The min on an empty axis.
    Point GetCenter() const { return { XAxis().GetCenter(), YAxis().GetCenter() }; }

    void IncludePoint(const Point& p)
    {
        XAxis().IncludePoint(p.x);
        YAxis().IncludePoint(p.y);
    }
    void Include(const BasicBox& other)
    {
        XAxis().Include(other.mins.x, other.maxs.x);
        YAxis().Include(other.mins.y, other.maxs.y);
    }

    // May be empty.
    Box Intersect(const BasicBox& other) const
    {
        Box result;
        result.mins = { std::max(mins.x, other.mins.x), std::max(mins.y, other.mins.y) };
        result.maxs = { std::min(maxs.x, other.maxs.x), std::min(maxs.y, other.maxs.y) };
        return result;
    }
    // Bounds included; an empty box contains nothing.
    bool Contains(const BasicBox& other) const
    {
        return !IsEmpty() && other.mins.x >= mins.x && other.maxs.x <= maxs.x && other.mins.y >= mins.y
            && other.maxs.y <= maxs.y;
    }
    // Touching counts.
    bool Intersects(const BasicBox& other) const { return OverlapsOnX(other) && OverlapsOnY(other); }
    bool OverlapsOnAnyAxis(const BasicBox& other) const { return OverlapsOnX(other) || OverlapsOnY(other); }

    Point ClampPoint(const Point& p) const { return { XAxis().ClampPoint(p.x), YAxis().ClampPoint(p.y) }; }

    // A half size of 0 or less gives a zero-size axis at the centre.
    void SetCenterExtent(const Point& center, const Point& halfSize)
    {
        XAxis().SetCenterExtent(center.x, halfSize.x);
        YAxis().SetCenterExtent(center.y, halfSize.y);
    }
    // Positive amounts grow the box; negative ones shrink it, collapsing an
    // axis too narrow for the amount to an empty axis at its centre.
    void Inflate(const Point& amount)
    {
        XAxis().Inflate(amount.x);
        YAxis().Inflate(amount.y);
    }
    // Scaled about the centre; a factor of 0 empties the axis.
    Box Scale(const Vector2& factor) const
    {
        Box result;
        result.mins = mins;
        result.maxs = maxs;
        result.XAxis().Scale(factor.x);
        result.YAxis().Scale(factor.y);
        return result;
    }

protected:
    BoxAxis<Scalar> XAxis() { return { mins.x, maxs.x }; }
    BoxAxis<Scalar> YAxis() { return { mins.y, maxs.y }; }
    BoxAxis<const Scalar> XAxis() const { return { mins.x, maxs.x }; }
    BoxAxis<const Scalar> YAxis() const { return { mins.y, maxs.y }; }

private:
    bool OverlapsOnX(const BasicBox& o) const { return RangesOverlap(mins.x, maxs.x, o.mins.x, o.maxs.x); }
    bool OverlapsOnY(const BasicBox& o) const { return RangesOverlap(mins.y, maxs.y, o.mins.y, o.maxs.y); }
};

} // namespace Zobrel::Detail
