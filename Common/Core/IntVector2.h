/*
 * A two-int vector whose float paths all go through CutTo16Bits. The float constructor, and
 * through it scaling, division, Lerp and SetPolar, truncate toward zero and wrap to 16 bits.
 * Addition, subtraction and the int constructor keep the full int range.
 */
#pragma once

#include "Common/Core/MathFunctions.h"
#include "Common/Core/Vector2.h"

#include <cstdint>
#include <cstdlib>

namespace Zobrel {

namespace Detail {

    // Truncates toward zero and keeps the low 16 bits, sign-extended: integer
    // vectors made from floats hold 16-bit values.
    inline int CutTo16Bits(float value)
    {
        // Magnitudes of 9e18 and above, infinities and NaN become 0, because converting them to
        // long long is undefined. Otherwise 70000.9 gives 70000, whose low 16 bits are 4464, and
        // 40000 wraps to -25536.
        const long long truncated = std::fabs(value) < 9.0e18f ? static_cast<long long>(value) : 0;
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(truncated & 0xFFFF));
    }

} // namespace Detail

struct IntVector2 {
    int x = 0;
    int y = 0;

    constexpr IntVector2() = default;
    constexpr IntVector2(int x, int y)
        : x(x)
        , y(y)
    {
    }
    IntVector2(float x, float y)
        : x(Detail::CutTo16Bits(x))
        , y(Detail::CutTo16Bits(y))
    {
    }
    explicit IntVector2(const Vector2& v)
        : IntVector2(v.x, v.y)
    {
    }

    IntVector2 operator+(const IntVector2& o) const { return { x + o.x, y + o.y }; }
    IntVector2 operator-(const IntVector2& o) const { return { x - o.x, y - o.y }; }
    IntVector2 operator-() const { return { -x, -y }; }
    IntVector2 operator*(float s) const { return { x * s, y * s }; }
    // A zero divisor gives (0,0), because the infinite or NaN products fall into CutTo16Bits's 0
    // case.
    IntVector2 operator/(float s) const { return *this * (1.0f / s); }
    bool operator==(const IntVector2& o) const = default;

    bool EpsilonEqual(const IntVector2& o, int tolerance) const
    {
        // The test is strict, so a tolerance of 1 demands exact equality and a tolerance of 0
        // never matches.
        return std::abs(x - o.x) < tolerance && std::abs(y - o.y) < tolerance;
    }

    int CalcLengthSquared() const { return x * x + y * y; }
    float CalcLength() const { return std::sqrt(static_cast<float>(CalcLengthSquared())); }
    float GetAngle() const { return std::atan2(static_cast<float>(y), static_cast<float>(x)); }

    IntVector2 Lerp(const IntVector2& other, float t) const
    {
        return { (other.x - x) * t + x, (other.y - y) * t + y };
    }

    // Rounds each rotated component to the nearest integer.
    void Rotate(float angle)
    {
        float c;
        const float s = FastSinCos(angle, &c, true);
        const float rotatedX = c * x - s * y;
        const float rotatedY = c * y + s * x;
        *this = { Round(rotatedX), Round(rotatedY) };
    }

    void SetPolar(float length, float angle)
    {
        float c;
        const float s = FastSinCos(angle, &c, true);
        *this = { c * length, s * length };
    }

    void SetLength(float length)
    {
        const int lengthSquared = CalcLengthSquared();
        // A zero vector stays zero. The result is truncated, so (3,4) set to length 2 comes out
        // near (1.2,1.6) and ends as (1,1).
        if (lengthSquared > 0)
            *this = *this * (length * FastInverseSqrt(static_cast<float>(lengthSquared)));
    }
};

} // namespace Zobrel
