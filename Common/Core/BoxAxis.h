#pragma once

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

    static constexpr bool Inclusive = !std::is_floating_point_v<Value>;
    static constexpr Value EmptyGap = Inclusive ? Value(1) : Value(0.1);

    bool IsEmpty() const { return min > max; }
    Value GetWidth() const
    {
        if constexpr (Inclusive)
            return IsEmpty() ? Value(0) : max - min + 1;
        else
            return max > min ? max - min : Value(0);
    }
    Value GetCenter() const
    {
        if (IsEmpty())
            return min;
        if constexpr (Inclusive)
            return (min + max) / 2;
        else
            return (min + max) * Value(0.5);
    }
    void MakeEmptyAt(Value value)
    {
        min = value;
        max = value - EmptyGap;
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

} // namespace Zobrel::Detail
