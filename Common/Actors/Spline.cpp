/*
 * Treats the present SplinePoint children, in child order, as the control points of a curve that
 * draws nothing itself. Offsets along the curve are measured in straight chord lengths between
 * consecutive points, not in arc length. CalcPoint maps an offset to the segment whose chord holds
 * it, and CalcOffset goes the other way approximately by sampling each segment in straight pieces.
 * A segment is straight when its first point says so; otherwise it is a Hermite curve whose
 * tangents come from each point's angle and from a weight scaled by the chord. AdjustTangents
 * points each tangent from its previous neighbour to its next.
 */
#include "Common/Actors/Spline.h"

#include "Common/Actors/SplinePoint.h"
#include "Common/Core/Interpolation.h"
#include "Common/Core/MathFunctions.h"
#include "Common/Objects/PropertyRegistration.h"
#include "Common/Scene/ClassMetadata.h"

#include <algorithm>
#include <cmath>

namespace Zobrel {

namespace {

    // The nearest-point search walks each segment in this many straight
    // pieces.
    constexpr int kPiecesPerSegment = 10;
    // Farther than this from every piece, a segment offers no candidate.
    constexpr float kFarDistance = 100000.0f;
    // Shorter pieces are skipped, so the division by lengthSquared below never uses a near-zero
    // length.
    constexpr float kShortestPiece = 0.00001f;

    struct Candidate {
        float distance = kFarDistance;
        float t = 0.0f;
    };

    // Projects the point onto the piece from s0 (at t0) to s1 (at t1); keeps
    // the nearer of that and the best so far.
    void ConsiderPiece(Candidate& best, const Vector2& point, const Vector2& s0, float t0, const Vector2& s1, float t1)
    {
        const Vector2 piece = s1 - s0;
        const float lengthSquared = piece.CalcLengthSquared();
        if (std::sqrt(lengthSquared) < kShortestPiece)
            return;
        // f is the projection clamped to the piece. For s0 (0,0), s1 (10,0) and the point (4,3), f
        // is 0.4 and the distance is 3, giving t0 + 0.04 for a tenth-wide piece.
        const float f = std::clamp((point - s0).DotProduct(piece) / lengthSquared, 0.0f, 1.0f);
        const float distance = (s0 + piece * f - point).CalcLength();
        // Strictly nearer only, so the first of two equally near pieces is kept.
        if (distance < best.distance)
            best = Candidate { distance, t0 + (t1 - t0) * f };
    }

} // namespace

void Spline::RegisterProperties() { SetClassMetadata<Spline>(MakeClassMetadata({})); }

Spline::Spline() { SetCompound(true); }

Spline::~Spline() = default;

void Spline::RenderInContext(const RenderContext&) {}

std::vector<Spline::ControlPoint> Spline::CollectControlPoints()
{
    std::vector<ControlPoint> points;
    // Hidden children and children that are not SplinePoints are ignored.
    GetActors().ForEachPresent([&](Actor* child) {
        if (SplinePoint* point = DynamicCast<SplinePoint>(child))
            points.push_back({ point, point->CalcPositionInContainer() });
    });
    return points;
}

float Spline::CalcLength()
{
    const std::vector<ControlPoint> points = CollectControlPoints();
    float length = 0.0f;
    // Fewer than two points give 0.
    for (size_t i = 1; i < points.size(); ++i)
        length += (points[i].position - points[i - 1].position).CalcLength();
    return length;
}

Vector2 Spline::CalcPoint(float offset)
{
    const std::vector<ControlPoint> points = CollectControlPoints();
    if (points.empty())
        return Vector2(0.0f, 0.0f);
    if (offset < 0.0f)
        return points.front().position;
    float before = 0.0f;
    for (size_t i = 1; i < points.size(); ++i) {
        const float chord = (points[i].position - points[i - 1].position).CalcLength();
        // A zero-length chord never matches, so it is never divided by; an offset at or beyond the
        // total length falls through to the last point.
        if (before <= offset && offset < before + chord)
            return EvaluateSegment(points[i - 1], points[i], (offset - before) / chord);
        before += chord;
    }
    return points.back().position;
}

float Spline::CalcOffset(const Vector2& point)
{
    const std::vector<ControlPoint> points = CollectControlPoints();
    float best = kFarDistance;
    float result = 0.0f;
    float before = 0.0f;
    for (size_t i = 1; i < points.size(); ++i) {
        const ControlPoint& a = points[i - 1];
        const ControlPoint& b = points[i];
        Candidate nearest;
        Vector2 s0 = EvaluateSegment(a, b, 0.0f);
        for (int piece = 1; piece <= kPiecesPerSegment; ++piece) {
            // The ten pieces run in tenths from t = 0 to t = 1, matching kPiecesPerSegment.
            const float t0 = float(piece - 1) * 0.1f;
            const float t1 = float(piece) * 0.1f;
            const Vector2 s1 = EvaluateSegment(a, b, t1);
            ConsiderPiece(nearest, point, s0, t0, s1, t1);
            s0 = s1;
        }
        const float chord = (b.position - a.position).CalcLength();
        // A segment whose pieces were all skipped keeps kFarDistance and cannot win; with no
        // segments, the result is 0.
        if (nearest.distance < best) {
            best = nearest.distance;
            // With chords of 10 and 20 and the nearest point at t = 0.5 on the second, the result
            // is 10 + 10 = 20.
            result = before + nearest.t * chord;
        }
        before += chord;
    }
    return result;
}

void Spline::AdjustTangents()
{
    const std::vector<ControlPoint> points = CollectControlPoints();
    const size_t n = points.size();
    if (n < 2)
        return;
    for (size_t i = 0; i < n; ++i) {
        // End points use themselves as their missing neighbour, so the first point aims straight
        // at the second.
        const Vector2 from = points[i == 0 ? 0 : i - 1].position;
        const Vector2 to = points[i == n - 1 ? n - 1 : i + 1].position;
        // atan2 gives radians, and the factor converts them to the degrees that SetTangentAngle
        // takes.
        points[i].point->SetTangentAngle(float(std::atan2(to.y - from.y, to.x - from.x) * 57.295779513082323));
    }
}

Vector2 Spline::EvaluateSegment(SplinePoint& a, SplinePoint& b, float t)
{
    return EvaluateSegment(ControlPoint { &a, a.CalcPositionInContainer() },
        ControlPoint { &b, b.CalcPositionInContainer() }, t);
}

Vector2 Spline::EvaluateSegment(const ControlPoint& a, const ControlPoint& b, float t)
{
    const Vector2 pa = a.position;
    const Vector2 pb = b.position;
    // Only the first point's flag decides whether the segment is straight.
    if (a.point->GetStraight())
        return pa + (pb - pa) * t;
    const float chord = (pb - pa).CalcLength();
    Vector2 tangentA;
    Vector2 tangentB;
    // Scaling by the chord makes the weight relative, so the curve keeps its shape when the points
    // are spread apart.
    tangentA.SetPolar(a.point->GetTangentWeight() * chord, DegreesToRadians(a.point->GetTangentAngle()));
    tangentB.SetPolar(b.point->GetTangentWeight() * chord, DegreesToRadians(b.point->GetTangentAngle()));
    return HermiteVector2(t, pa, tangentA, pb, tangentB);
}

} // namespace Zobrel
