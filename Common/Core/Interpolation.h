#pragma once

#include "Common/Core/Vector2.h"
#include "Common/Core/Vector3.h"

namespace Zobrel {

// The curve through p1 (t = 0) and p2 (t = 1), unclamped.
inline float CatmullRom(float t, float p0, float p1, float p2, float p3)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    return p1
        + 0.5f * ((p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 + (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

// From p0 with tangent m0 to p1 with tangent m1.
inline float Hermite(float t, float p0, float m0, float p1, float m1)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    return (2.0f * t3 - 3.0f * t2 + 1.0f) * p0 + (t3 - 2.0f * t2 + t) * m0 + (3.0f * t2 - 2.0f * t3) * p1
        + (t3 - t2) * m1;
}

inline Vector2 CatmullRomVector2(float t, const Vector2& p0, const Vector2& p1, const Vector2& p2, const Vector2& p3)
{
    return { CatmullRom(t, p0.x, p1.x, p2.x, p3.x), CatmullRom(t, p0.y, p1.y, p2.y, p3.y) };
}

inline Vector3 CatmullRomVector3(float t, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3)
{
    return { CatmullRom(t, p0.x, p1.x, p2.x, p3.x), CatmullRom(t, p0.y, p1.y, p2.y, p3.y),
        CatmullRom(t, p0.z, p1.z, p2.z, p3.z) };
}

inline Vector2 HermiteVector2(float t, const Vector2& p0, const Vector2& m0, const Vector2& p1, const Vector2& m1)
{
    return { Hermite(t, p0.x, m0.x, p1.x, m1.x), Hermite(t, p0.y, m0.y, p1.y, m1.y) };
}

// The distance from `point` to the segment from `start` to `end`.
float DistanceToSegment(const Vector2& start, const Vector2& end, const Vector2& point);

} // namespace Zobrel
