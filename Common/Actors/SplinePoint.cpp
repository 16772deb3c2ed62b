/*
 * Registers the three properties of a spline control point as animatable, so a key can bend or
 * straighten a spline at any frame. It also gives the editor their order and step sizes. The point
 * draws nothing itself.
 */
#include "Common/Actors/SplinePoint.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Scene/ClassMetadata.h"

namespace Zobrel {

void SplinePoint::RegisterProperties()
{
    RegisterAnimatableProperty<SplinePoint, bool>("Straight", &SplinePoint::GetStraight, &SplinePoint::SetStraight);
    // The angle is in degrees, so the editor's step of 10 turns the tangent ten degrees at a time.
    RegisterAnimatableProperty<SplinePoint, float>("TangentAngle", &SplinePoint::GetTangentAngle,
        &SplinePoint::SetTangentAngle);
    RegisterAnimatableProperty<SplinePoint, float>("TangentWeight", &SplinePoint::GetTangentWeight,
        &SplinePoint::SetTangentWeight);
    // The editor lists the tangent first, though archives store Straight
    // first.
    SetClassMetadata<SplinePoint>(MakeClassMetadata({
        "'Metadata::FloatProperty' { Name 'TangentAngle' Step 10 }",
        "'Metadata::FloatProperty' { Name 'TangentWeight' Step 0.5 }",
        "'Metadata::BoolProperty' { Name 'Straight' }",
    }));
}

SplinePoint::SplinePoint() = default;

SplinePoint::~SplinePoint() = default;

void SplinePoint::RenderInContext(const RenderContext&) {}

} // namespace Zobrel
