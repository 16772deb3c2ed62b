/*
 * An integer 3D vector whose float constructor truncates each component toward zero. Scaling,
 * division, Lerp and SetLength compute in float and return through that constructor, so each of
 * their results is truncated again.
 */
#pragma once

#include "Common/Core/MathFunctions.h"

#include <cstdlib>

namespace Zobrel {

// Made from floats by plain truncation to the full 32-bit range.
struct IntVector3 {
    int x = 0;
    int y = 0;
    int z = 0;

    constexpr IntVector3() = default;
    constexpr IntVector3(int x, int y, int z)
        : x(x)
        , y(y)
        , z(z)
    {
    }
    IntVector3(float x, float y, float z)
        : x(static_cast<int>(x))
        , y(static_cast<int>(y))
        , z(static_cast<int>(z))
    {
    }

    IntVector3 operator*(float s) const { return { x * s, y * s, z * s }; }
    IntVector3 operator/(float s) const { return *this * (1.0f / s); }

    bool EpsilonEqual(const IntVector3& o, int tolerance) const
    {
        // The test is strict: a tolerance of 1 accepts only equal components, and a tolerance of 0
        // accepts none.
        return std::abs(x - o.x) < tolerance && std::abs(y - o.y) < tolerance && std::abs(z - o.z) < tolerance;
    }

    float CalcLengthXZ() const { return std::sqrt(static_cast<float>(x * x + z * z)); }
    float CalcLengthYZ() const { return std::sqrt(static_cast<float>(y * y + z * z)); }

    IntVector3 Lerp(const IntVector3& other, float t) const
    {
        return { (other.x - x) * t + x, (other.y - y) * t + y, (other.z - z) * t + z };
    }

    void SetLength(float length)
    {
        const int lengthSquared = x * x + y * y + z * z;
        // A zero vector stays as it is. The scaled components are truncated, so the new length can
        // fall short of `length`.
        if (lengthSquared > 0)
            *this = *this * (length * FastInverseSqrt(static_cast<float>(lengthSquared)));
    }
};

} // namespace Zobrel
