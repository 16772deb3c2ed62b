#pragma once

#include "Common/Actors/PointObject.h"

namespace Zobrel {

// A control point of a spline: where the curve passes, the direction and
// length of its tangent there, or a straight segment from here to the next
// point.
class SplinePoint : public AnimableClass<SplinePoint, PointObject> {
public:
    SplinePoint();
    ~SplinePoint() override;

    static void RegisterProperties();

    void RenderInContext(const RenderContext& context) override;

    bool GetStraight() const { return straight; }
    void SetStraight(bool value) { straight = value; }
    // Degrees from the x axis towards the y axis.
    float GetTangentAngle() const { return tangentAngle; }
    void SetTangentAngle(float value) { tangentAngle = value; }
    // The tangent's length in chords of the segment drawn.
    float GetTangentWeight() const { return tangentWeight; }
    void SetTangentWeight(float value) { tangentWeight = value; }

private:
    float tangentAngle = 0.0f;
    float tangentWeight = 1.0f;
    bool straight = false;
};

template <>
inline constexpr const char* RegisteredClassName<SplinePoint> = "Zobrel::SplinePoint";

} // namespace Zobrel
