/*
 * Measures actors in 2D. CalcActorActualExtent walks an actor tree depth first, starting from an
 * identity transform. It combines each child's local matrix with its parent's accumulated one. It
 * grows a box by the corners of presented graphics and the origins of presented point objects.
 * CalcGraphicRelativeBasis maps a graphic into a reference actor's space and reads back its pivot
 * position, axis scales and rotation.
 */
#include "Common/App/ScriptUtilities.h"

#include "Common/Core/Matrix32.h"
#include "Common/Scene/Actor.h"
#include "Common/Scene/Graphic.h"

#include <cmath>

namespace Zobrel {

namespace {

    constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

    // The actor library sits above this one, so its kinds are known here by
    // their registered names only.
    bool HasContent(const Graphic& graphic)
    {
        for (const char* kind :
            { "Zobrel::Image", "Zobrel::Text", "Zobrel::Movie", "Zobrel::DistortionMesh", "Zobrel::NineGrid" })
            if (graphic.IsKindOf(kind))
                return true;
        return false;
    }

    void IncludeActor(Actor& actor, const Matrix32& transform, bool contentOnly, Aabb2& box)
    {
        const Graphic* graphic = DynamicCast<Graphic>(&actor);
        if (graphic && graphic->IsPresented() && (!contentOnly || HasContent(*graphic))) {
            const Vector2 size = graphic->GetSize();
            for (const Vector2& corner : { Vector2(0, 0), Vector2(size.x, 0), size, Vector2(0, size.y) })
                box.IncludePoint(transform.TransformVector(corner));
        }
        // Point objects add only their origin, and only when content-only is off.
        if (!contentOnly && actor.IsKindOf("Zobrel::PointObject") && actor.IsPresented())
            box.IncludePoint(transform.TransformVector(Vector2(0, 0)));
        // Children are visited even when this actor is not presented.
        ActorCollection& children = actor.GetActors();
        for (int i = 0; i < children.GetCount(); ++i) {
            Actor* child = children.Get(i);
            if (!child)
                continue;
            Matrix32 local;
            child->CalcTransformMatrix(local);
            IncludeActor(*child, local.Multiply(transform), contentOnly, box);
        }
    }

} // namespace

Aabb2 CalcActorActualExtent(Actor* actor, bool contentOnly)
{
    Aabb2 box;
    IncludeActor(*actor, Matrix32(), contentOnly, box);
    return box;
}

float CalcGraphicRelativeBasis(Graphic* graphic, Actor* reference, Vector2& position, Vector2& scale)
{
    // The graphic's full transform times the inverse of the reference's carries graphic-local
    // points into reference-local space.
    const Matrix32 m = graphic->CalcFullTransformMatrix().Multiply(reference->CalcFullTransformMatrix().CalcInversed());
    const Vector2 size = graphic->GetSize();
    const Vector2 pivot = graphic->GetPivot();
    // The pivot is a fraction of the size: pivot (0.5, 0.5) on size (100, 40) gives local point
    // (50, 20).
    position = m.TransformVector(Vector2(pivot.x * size.x, pivot.y * size.y));
    const Vector2 origin = m.TransformVector(Vector2(0, 0));
    const Vector2 xAxis = m.TransformVector(Vector2(1, 0)) - origin;
    const Vector2 yAxis = m.TransformVector(Vector2(0, 1)) - origin;
    scale = Vector2(xAxis.CalcLength(), yAxis.CalcLength());
    return static_cast<float>(std::atan2(xAxis.y, xAxis.x) * DEGREES_PER_RADIAN);
}

} // namespace Zobrel
