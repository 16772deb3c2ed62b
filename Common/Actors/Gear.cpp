/*
 * Each update looks up the named spline and widget among the gear's siblings, takes the spline
 * point at the animated fraction of its length, carries it through the spline's own transform and
 * places the widget there. A missing parent, a missing spline, or a widget that is neither a
 * graphic nor a point leaves everything unchanged for that frame.
 */
#include "Common/Actors/Gear.h"

#include "Common/Actors/PointObject.h"
#include "Common/Actors/Spline.h"
#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Scene/ClassMetadata.h"

namespace Zobrel {

void Gear::RegisterProperties()
{
    RegisterAnimatableProperty<Gear, std::string>("WidgetName", &Gear::GetWidgetName, &Gear::SetWidgetName);
    RegisterAnimatableProperty<Gear, std::string>("SplineName", &Gear::GetSplineName, &Gear::SetSplineName);
    RegisterAnimatableProperty<Gear, float>("SplineOffset", &Gear::GetSplineOffset, &Gear::SetSplineOffset);
    SetClassMetadata<Gear>(MakeClassMetadata({
        "'Metadata::StringProperty' { Name 'WidgetName' }",
        "'Metadata::StringProperty' { Name 'SplineName' }",
        "'Metadata::FloatProperty' { Name 'SplineOffset' Step 0.001 }",
    }));
}

Gear::Gear() = default;

Gear::~Gear() = default;

void Gear::Update(int timeDelta)
{
    // The base update runs first, whether or not the lookups below succeed.
    Actor::Update(timeDelta);
    Actor* parent = GetParent();
    if (!parent)
        return;
    // A sibling with that name that is not a spline counts as absent.
    Spline* spline = DynamicCast<Spline>(parent->GetActors().FindByName(splineName));
    if (!spline)
        return;
    // The spline's point, carried into the space the siblings share.
    Matrix32 splineTransform;
    // Example: offset 0.5 on a spline 200 long asks CalcPoint for 100, the midpoint, in the
    // spline's local space, before the transform carries it out.
    const Vector2 place = spline->CalcTransformMatrix(splineTransform)
                              .TransformVector(spline->CalcPoint(splineOffset * spline->CalcLength()));
    Actor* widget = parent->GetActors().FindByName(widgetName);
    if (Graphic* graphic = DynamicCast<Graphic>(widget))
        graphic->SetPosition(place);
    else if (PointObject* point = DynamicCast<PointObject>(widget))
        point->SetPosition(place);
}

} // namespace Zobrel
