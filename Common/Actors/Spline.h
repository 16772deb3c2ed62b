#pragma once

#include "Common/Scene/Graphic.h"

#include <vector>

namespace Zobrel {

class SplinePoint;

// A curve through the SplinePoint children, in child order: Hermite segments
// shaped by each point's tangent, or straight ones. Distances along it are
// measured on the chords between the points, not on the curve. It keeps
// nothing derived, so moved, animated or skinned points bend it at once.
// Nothing of it is drawn in the running program.
class Spline : public AnimableClass<Spline, Graphic> {
public:
    Spline();
    ~Spline() override;

    static void RegisterProperties();

    void RenderInContext(const RenderContext& context) override;

    // The sum of the chords.
    float CalcLength();
    // The curve point at a distance along the chords, in local space.
    Vector2 CalcPoint(float offset);
    // The distance along the chords of the curve point nearest to a local
    // point.
    float CalcOffset(const Vector2& point);
    // Points each control point's tangent along its neighbours.
    void AdjustTangents();
    // The curve from a to the next point b at t in [0, 1].
    static Vector2 EvaluateSegment(SplinePoint& a, SplinePoint& b, float t);

private:
    struct ControlPoint {
        SplinePoint* point;
        Vector2 position;
    };
    std::vector<ControlPoint> CollectControlPoints();
    static Vector2 EvaluateSegment(const ControlPoint& a, const ControlPoint& b, float t);
};

template <>
inline constexpr const char* RegisteredClassName<Spline> = "Zobrel::Spline";

} // namespace Zobrel
