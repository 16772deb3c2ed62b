// The emitter's custom shape: the polygon of its EmitterShapePoint children,
// cut into triangles by ear clipping and sampled uniformly by area.

#include "Common/Actors/EmitterShapePoint.h"
#include "Common/Actors/ParticleEmitter.h"
#include "Common/Core/Random.h"

#include <cmath>

namespace Zobrel {

namespace {

    // A point counts as moved from this distance on, on either axis.
    constexpr float kMoveTolerance = 0.001f;

    // NaN yields 0, since neither comparison holds.
    int Sign(float value) { return value > 0.0f ? 1 : value < 0.0f ? -1 : 0; }

    float Cross(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }

    // +1 or -1 by the sign of the polygon's total turning, 0 when it is
    // exactly 0.
    int Winding(const std::vector<Vector2>& polygon)
    {
        // Sums the signed turn from each incoming to outgoing edge; a simple polygon totals plus
        // or minus 2 pi. A repeated point adds atan2(0, 0), which is 0.
        const std::size_t n = polygon.size();
        float turning = 0.0f;
        for (std::size_t i = 0; i < n; ++i) {
            const Vector2 in = polygon[i] - polygon[(i + n - 1) % n];
            const Vector2 out = polygon[(i + 1) % n] - polygon[i];
            turning += std::atan2(Cross(in, out), in.DotProduct(out));
        }
        return Sign(turning);
    }

    // Points on an edge are not inside.
    bool IsInside(const Vector2& p, const Vector2& u, const Vector2& v, const Vector2& w, int winding)
    {
        return Sign(Cross(v - u, p - u)) == winding && Sign(Cross(w - v, p - v)) == winding
            && Sign(Cross(u - w, p - w)) == winding;
    }

    // Heron's formula. Rounding can make the product a little negative for a
    // flat triangle, whose area is 0.
    float TriangleArea(const Vector2& p0, const Vector2& p1, const Vector2& p2)
    {
        // A 3-4-5 triangle: s = 6, product 6 * 3 * 2 * 1 = 36, area 6.
        const float a = (p1 - p0).CalcLength(), b = (p2 - p1).CalcLength(), c = (p0 - p2).CalcLength();
        const float s = (a + b + c) / 2.0f;
        const float product = s * (s - a) * (s - b) * (s - c);
        return product > 0.0f ? std::sqrt(product) : 0.0f;
    }

    // The polygon is held by reference and must outlive the clipper; remaining_ holds the indices
    // not yet cut off.
    class EarClipper {
    public:
        EarClipper(const std::vector<Vector2>& polygon, int winding)
            : polygon_(polygon)
            , winding_(winding)
        {
            for (int i = 0; i < static_cast<int>(polygon.size()); ++i)
                remaining_.push_back(i);
        }

        // Cuts off the next ear into `triangle`; false when none is left.
        bool Clip(int (&triangle)[3])
        {
            const int n = static_cast<int>(remaining_.size());
            if (n < 3)
                return false;
            // Candidates in the order 0, n - 1, then 1 .. n - 2.
            for (int attempt = 0; attempt < n; ++attempt) {
                // For n = 5 the tests run k = 0, 4, 1, 2, 3.
                const int k = attempt == 0 ? 0 : attempt == 1 ? n - 1 : attempt - 1;
                if (IsEar(k)) {
                    triangle[0] = remaining_[(k + n - 1) % n];
                    triangle[1] = remaining_[k];
                    triangle[2] = remaining_[(k + 1) % n];
                    // Each ear removes one vertex, so n points yield at most n - 2 triangles.
                    remaining_.erase(remaining_.begin() + k);
                    return true;
                }
            }
            // No ear, as with a self-crossing outline or a winding of 0: the uncut rest stays out
            // of the shape.
            return false;
        }

    private:
        bool IsEar(int k) const
        {
            const int n = static_cast<int>(remaining_.size());
            const int before = (k + n - 1) % n, after = (k + 1) % n;
            const Vector2& u = polygon_[remaining_[before]];
            const Vector2& v = polygon_[remaining_[k]];
            const Vector2& w = polygon_[remaining_[after]];
            // This equals Cross(v - u, w - v), the turn at v; a reflex or collinear tip turns
            // otherwise than the polygon and is refused.
            if (Sign((u.y - v.y) * (w.x - v.x) - (w.y - v.y) * (u.x - v.x)) != winding_)
                return false;
            // Another remaining vertex strictly inside the triangle would be cut off with it; one
            // on an edge does not block.
            for (int i = 0; i < n; ++i)
                if (i != before && i != k && i != after && IsInside(polygon_[remaining_[i]], u, v, w, winding_))
                    return false;
            return true;
        }

        const std::vector<Vector2>& polygon_;
        int winding_;
        std::vector<int> remaining_;
    };

} // namespace

bool ParticleEmitter::ShapePointsMoved(const std::vector<EmitterShapePoint*>& points) const
{
    // A point added or removed always forces a rebuild.
    if (points.size() != shapePolygon.size())
        return true;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector2 now = points[i]->CalcPositionInContainer();
        // Negated so that a NaN position also counts as moved.
        if (!(std::fabs(now.x - shapePolygon[i].x) < kMoveTolerance)
            || !(std::fabs(now.y - shapePolygon[i].y) < kMoveTolerance))
            return true;
    }
    return false;
}

// shapeTriangles holds three polygon indices per triangle and shapeAreas the running share of area
// up to each; both are rebuilt only when a point moved.
void ParticleEmitter::BuildCustomShape()
{
    std::vector<EmitterShapePoint*> points;
    const ActorCollection& children = GetActors();
    for (int i = 0; i < children.GetCount() && static_cast<int>(points.size()) < MAX_SHAPE_POINTS; ++i)
        if (auto* point = DynamicCast<EmitterShapePoint>(children.Get(i)))
            points.push_back(point);
    // Clearing all three leaves RandomPointInCustomShape returning the origin.
    if (points.size() < 3) {
        shapePolygon.clear();
        shapeTriangles.clear();
        shapeAreas.clear();
        return;
    }
    if (!ShapePointsMoved(points))
        return;
    shapePolygon.clear();
    for (EmitterShapePoint* point : points)
        shapePolygon.push_back(point->CalcPositionInContainer());

    shapeTriangles.clear();
    shapeAreas.clear();
    EarClipper clipper(shapePolygon, Winding(shapePolygon));
    float total = 0.0f;
    for (int triangle[3]; clipper.Clip(triangle);) {
        shapeTriangles.insert(shapeTriangles.end(), triangle, triangle + 3);
        const float area
            = TriangleArea(shapePolygon[triangle[0]], shapePolygon[triangle[1]], shapePolygon[triangle[2]]);
        shapeAreas.push_back(area);
        total += area;
    }
    // Areas 2 and 6 (total 8) become 0.25 and 1. A total of 0 makes them NaN.
    float running = 0.0f;
    for (float& area : shapeAreas) {
        running += area / total;
        area = running;
    }
}

Vector2 ParticleEmitter::RandomPointInCustomShape() const
{
    if (shapeAreas.empty())
        return Vector2(0.0f, 0.0f);
    const float r = RandomFloat(0);
    std::size_t chosen = 0;
    // With 0.25 and 1, r = 0.3 picks triangle 1.
    while (chosen < shapeAreas.size() && !(shapeAreas[chosen] > r))
        ++chosen;
    // No fraction exceeds r, as with NaN fractions: the first triangle is used.
    if (chosen == shapeAreas.size())
        chosen = 0;
    float u = RandomFloat(0);
    float v = RandomFloat(0);
    // Mirroring a pair past the diagonal keeps it uniform while bringing it into u + v <= 1, so
    // the three weights below are barycentric and the point falls in the triangle.
    if (u + v > 1.0f) {
        u = 1.0f - u;
        v = 1.0f - v;
    }
    const int* triangle = &shapeTriangles[chosen * 3];
    const Vector2* p = shapePolygon.data();
    return p[triangle[0]] * u + p[triangle[1]] * v + p[triangle[2]] * (1.0f - u - v);
}

} // namespace Zobrel
