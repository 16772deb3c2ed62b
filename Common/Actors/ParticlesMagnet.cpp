/*
 * Finds the point a magnet pulls a particle toward, from the magnet's shape and size in its own
 * space, and registers its shape, strength and attenuation for animation and editing. A point
 * pulls to the centre. A line pulls to the nearest spot on its horizontal middle line. An ellipse
 * pulls to where the ray from the centre through the particle meets the ellipse. An area pulls to
 * its border, whether the particle is inside or outside.
 */
#include "Common/Actors/ParticlesMagnet.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Scene/ClassMetadata.h"

#include <algorithm>

namespace Zobrel {

namespace {

    // A negative size (a mirrored magnet) clamps to its far end, without
    // the undefined order std::clamp would meet.
    float ClampToSpan(float value, float span) { return std::min(std::max(value, 0.0f), span); }

    // The nearest edge of the rectangle (0, 0)-size to a point strictly
    // inside it; ties go to the edge tested first.
    Vector2 NearestEdgePoint(const Vector2& q, const Vector2& size)
    {
        const float left = q.x, top = q.y, right = size.x - q.x, bottom = size.y - q.y;
        // Example: size (10, 10) and q (2, 5) give left 2, top 5, right 8, bottom 5, so the target
        // is (0, 5). Equal smallest distances fail every strict test and reach the bottom edge.
        if (left < top && left < right && left < bottom)
            return Vector2(0.0f, q.y);
        if (top < left && top < right && top < bottom)
            return Vector2(q.x, 0.0f);
        if (right < left && right < top && right < bottom)
            return Vector2(size.x, q.y);
        return Vector2(q.x, size.y);
    }

    Vector2 AreaTarget(const Vector2& q, const Vector2& size)
    {
        // Only a point strictly inside moves to its nearest edge; a point on or outside the border
        // is clamped onto the rectangle.
        if (q.x > 0.0f && q.x < size.x && q.y > 0.0f && q.y < size.y)
            return NearestEdgePoint(q, size);
        return Vector2(ClampToSpan(q.x, size.x), ClampToSpan(q.y, size.y));
    }

} // namespace

void ParticlesMagnet::RegisterProperties()
{
    using M = ParticlesMagnet;
    RegisterAnimatableProperty<M, EmitterShape>("Shape", &M::GetShape, &M::SetShape);
    RegisterAnimatableProperty<M, float>("Attenuation", &M::GetAttenuation, &M::SetAttenuation);
    RegisterAnimatableProperty<M, float>("Strength", &M::GetStrength, &M::SetStrength);
    SetClassMetadata<M>(MakeClassMetadata({
        "'Metadata::EnumProperty' { Name 'Shape' Values 'Point,Line,Ellipse,Area' }",
        "'Metadata::FloatProperty' { Name 'Strength' Step 0.01 }",
        "'Metadata::FloatProperty' { Name 'Attenuation' Step 0.01 }",
    }));
}

ParticlesMagnet::ParticlesMagnet() = default;

ParticlesMagnet::~ParticlesMagnet() = default;

Vector2 ParticlesMagnet::CalcTarget(const Vector2& q) const
{
    const Vector2 size = GetSize();
    const float w = size.x, h = size.y;
    switch (shape) {
    case EMITTER_POINT:
        return Vector2(w / 2.0f, h / 2.0f);
    case EMITTER_LINE:
        return Vector2(ClampToSpan(q.x, w), h / 2.0f);
    case EMITTER_ELLIPSE: {
        // Scaling the y offset by w / h turns the ellipse into a circle of radius w / 2. The unit
        // direction is then stretched back by the half width and half height, so the result lies
        // on the ellipse.
        Vector2 n(q.x - w / 2.0f, (q.y - h / 2.0f) * w / h);
        n.Normalize();
        return Vector2(w / 2.0f * (1.0f + n.x), h / 2.0f * (1.0f + n.y));
    }
    case EMITTER_AREA:
        return AreaTarget(q, size);
    default:
        return q;
    }
}

} // namespace Zobrel
