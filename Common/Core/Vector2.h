/*
 * A 2D float vector. Its compound operators reuse the binary ones, its equality is approximate,
 * and its normalising and resizing go through FastInverseSqrt and leave a zero vector as it is.
 */
#pragma once

#include "Common/Core/MathFunctions.h"

#include <algorithm>

namespace Zobrel {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y)
        : x(x)
        , y(y)
    {
    }

    static const Vector2 Zero;
    static const Vector2 One;

    Vector2 operator+(const Vector2& o) const { return { x + o.x, y + o.y }; }
    Vector2 operator-(const Vector2& o) const { return { x - o.x, y - o.y }; }
    Vector2 operator-() const { return { -x, -y }; }
    Vector2 operator*(float s) const { return { x * s, y * s }; }
    // Multiplies by the reciprocal, so one division serves both components.
    Vector2 operator/(float s) const { return *this * (1.0f / s); }
    Vector2& operator+=(const Vector2& o) { return *this = *this + o; }
    Vector2& operator-=(const Vector2& o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    Vector2& operator/=(float s) { return *this = *this / s; }

    // Components closer than 0.001; == compares the same way.
    bool EpsilonEqual(const Vector2& o) const { return Zobrel::EpsilonEqual(x, o.x) && Zobrel::EpsilonEqual(y, o.y); }
    bool operator==(const Vector2& o) const { return EpsilonEqual(o); }

    float CalcLengthSquared() const { return x * x + y * y; }
    float CalcLength() const { return std::sqrt(CalcLengthSquared()); }
    float DotProduct(const Vector2& o) const { return x * o.x + y * o.y; }

    // Scales to unit length unless zero; returns the squared length before.
    float Normalize()
    {
        const float lengthSquared = CalcLengthSquared();
        if (lengthSquared > 0.0f)
            *this *= FastInverseSqrt(lengthSquared);
        return lengthSquared;
    }

    // A negative length flips the direction. For (3, 4) and length 10, the factor is close to 10 /
    // 5 = 2, giving about (6, 8).
    void SetLength(float length)
    {
        const float lengthSquared = CalcLengthSquared();
        if (lengthSquared > 0.0f)
            *this *= length * FastInverseSqrt(lengthSquared);
    }

    // Rotates counterclockwise in a y-up frame: with cosine 0 and sine 1, (1, 0) becomes (0, 1).
    void Rotate(float angle)
    {
        float c;
        const float s = FastSinCos(angle, &c, true);
        *this = { c * x - s * y, c * y + s * x };
    }

    // The angle is measured from the positive x axis, as in Rotate.
    void SetPolar(float length, float angle)
    {
        float c;
        const float s = FastSinCos(angle, &c, true);
        *this = { c * length, s * length };
    }

    // At t = 1 this form gives b exactly, while the member form adds the difference and may round.
    // A t outside 0..1 extrapolates.
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return a * (1.0f - t) + b * t; }
    Vector2 Lerp(const Vector2& other, float t) const { return *this + (other - *this) * t; }

    // The largest factor up to 1 that keeps each component within the
    // limit's magnitude.
    float CalcScaleToFit(const Vector2& limit) const
    {
        // For (4, -2) within (2, 3), the factors 0.5, 1.5 and 1 give 0.5. A zero component sets no
        // limit.
        return std::min({ AxisScale(limit.x, x), AxisScale(limit.y, y), 1.0f });
    }

    static float AxisScale(float limit, float value) { return value == 0.0f ? 1.0f : std::fabs(limit / value); }
};

// Defined outside the class because the type is incomplete inside its own body.
inline constexpr Vector2 Vector2::Zero { 0.0f, 0.0f };
inline constexpr Vector2 Vector2::One { 1.0f, 1.0f };

inline Vector2 operator*(float s, const Vector2& v) { return v * s; }

// Unlike the member, this takes the tolerance from the caller.
inline bool EpsilonEqual(const Vector2& a, const Vector2& b, float epsilon)
{
    return EpsilonEqual(a.x, b.x, epsilon) && EpsilonEqual(a.y, b.y, epsilon);
}

} // namespace Zobrel
