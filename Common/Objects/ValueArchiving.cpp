/*
 * Ease settings are written as one three-float vector, in the order ReadValue unpacks them;
 * positions compare within a tolerance.
 */
#include "Common/Objects/ValueArchiving.h"

#include "Common/Core/Vector3.h"

#include <cmath>

namespace Zobrel {

void WriteValue(OArchive& archive, const EaseParameters& value)
{
    archive.WriteVector3(Vector3(value.t0, value.t1, value.scale));
}

bool ValuesEqual(const Vector2& a, const Vector2& b)
{
    constexpr double TOLERANCE = 0.001f;
    return std::fabs(double(a.x) - double(b.x)) < TOLERANCE && std::fabs(double(a.y) - double(b.y)) < TOLERANCE;
}

} // namespace Zobrel
