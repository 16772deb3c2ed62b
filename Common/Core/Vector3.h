/*
 * A 3D float vector with Vector2's conventions, plus component-wise products and quotients, a
 * cross product, lengths within the coordinate planes and per-component clamping. Normalize and
 * SetLength scale through FastInverseSqrt and leave a zero vector unchanged, and == uses the 0.001
 * default tolerance.
 */
#pragma once

#include "Common/Core/MathFunctions.h"

#include <algorithm>

namespace Zobrel {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z)
        : x(x)
        , y(y)
        , z(z)
    {
    }

    Vector3 operator+(const Vector3& o) const { return { x + o.x, y + o.y, z + o.z }; }
    Vector3 operator-(const Vector3& o) const { return { x - o.x, y - o.y, z - o.z }; }
    Vector3 operator-() const { return { -x, -y, -z }; }
    Vector3 operator*(float s) const { return { x * s, y * s, z * s }; }
    Vector3 operator/(float s) const { return *this * (1.0f / s); }
    // Works component by component, not as a dot or cross product: (1, 2, 3) * (2, 2, 2) is (2, 4,
    // 6).
    Vector3 operator*(const Vector3& o) const { return { x * o.x, y * o.y, z * o.z }; }
    // Also works component by component, so a zero component in o divides that component by zero.
    Vector3 operator/(const Vector3& o) const { return { x / o.x, y / o.y, z / o.z }; }
    Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
    Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    Vector3& operator/=(float s) { return *this = *this / s; }

    bool EpsilonEqual(const Vector3& o, float tolerance = 0.001f) const
    {
        return Zobrel::EpsilonEqual(x, o.x, tolerance) && Zobrel::EpsilonEqual(y, o.y, tolerance)
            && Zobrel::EpsilonEqual(z, o.z, tolerance);
    }
    bool operator==(const Vector3& o) const { return EpsilonEqual(o); }

    float DotProduct(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    // Right-handed: (1, 0, 0) crossed with (0, 1, 0) gives (0, 0, 1).
    Vector3 CrossProduct(const Vector3& o) const { return { y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x }; }

    float CalcLengthSquared() const { return x * x + y * y + z * z; }
    float CalcLength() const { return std::sqrt(CalcLengthSquared()); }
    // The length projected onto the XY plane, ignoring z; the next two likewise drop y and x.
    float CalcLengthXY() const { return std::sqrt(x * x + y * y); }
    float CalcLengthXZ() const { return std::sqrt(x * x + z * z); }
    float CalcLengthYZ() const { return std::sqrt(y * y + z * z); }

    // Scales to unit length unless zero; returns the squared length before.
    float Normalize()
    {
        const float lengthSquared = CalcLengthSquared();
        if (lengthSquared > 0.0f)
            *this *= FastInverseSqrt(lengthSquared);
        return lengthSquared;
    }

    // Works on a copy, so this vector keeps its length; a zero vector comes back as zero.
    Vector3 CalcNormalized() const
    {
        Vector3 copy = *this;
        copy.Normalize();
        return copy;
    }

    void SetLength(float length)
    {
        const float lengthSquared = CalcLengthSquared();
        if (lengthSquared > 0.0f)
            *this *= length * FastInverseSqrt(lengthSquared);
    }

    // Each component is limited on its own: (7, -1, 3) within (0, 0, 0) to (5, 5, 5) becomes (5,
    // 0, 3).
    void Clamp(const Vector3& low, const Vector3& high)
    {
        x = ClampComponent(x, low.x, high.x);
        y = ClampComponent(y, low.y, high.y);
        z = ClampComponent(z, low.z, high.z);
    }

    // At t = 1 this form gives b exactly, while the member form may round there.
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a * (1.0f - t) + b * t; }
    Vector3 Lerp(const Vector3& other, float t) const { return *this + (other - *this) * t; }

    float CalcScaleToFit(const Vector3& limit) const
    {
        // Each nonzero component allows the limit divided by the value, in magnitude. The smallest
        // of these, capped at 1, makes every component fit.
        return std::min({ AxisScale(limit.x, x), AxisScale(limit.y, y), AxisScale(limit.z, z), 1.0f });
    }

private:
    static float ClampComponent(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }
    static float AxisScale(float limit, float value) { return value == 0.0f ? 1.0f : std::fabs(limit / value); }
};

inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

} // namespace Zobrel
