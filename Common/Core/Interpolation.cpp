/*
 * Measures a point's distance to a 2D segment. The point is projected onto the segment, the
 * projection is clamped to the two ends, and a near-zero segment is treated as its start point.
 */
#include "Common/Core/Interpolation.h"

#include <algorithm>

namespace Zobrel {

float DistanceToSegment(const Vector2& start, const Vector2& end, const Vector2& point)
{
    const Vector2 along = end - start;
    const float length = along.CalcLength();
    if (length < 0.00001f)
        return (point - start).CalcLength();
    const Vector2 direction = along / length;
    const float s = std::clamp((point - start).DotProduct(direction) / length, 0.0f, 1.0f);
    return (point - (start + along * s)).CalcLength();
}

} // namespace Zobrel
