#include "Common/Actors/PointObject.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Objects/PropertyRegistration.h"
#include "Common/Scene/ClassMetadata.h"
#include "Common/Scene/Graphic.h"

#include <cmath>

namespace Zobrel {

namespace {

    // Anchors this small are authoring noise: the point keeps its position
    // and needs no parent to scale by.
    constexpr float kAnchorEpsilon = 0.001f;

} // namespace

void PointObject::RegisterProperties()
{
    RegisterAnimatableProperty<PointObject, Vector2>("Position", &PointObject::GetPosition, &PointObject::SetPosition);
    RegisterAnimatableProperty<PointObject, Vector2>("Anchor", &PointObject::GetAnchor, &PointObject::SetAnchor);
    RegisterProperty<PointObject, SkinningWeights>("SkinningWeights", &PointObject::GetSkinningWeights,
        &PointObject::SetSkinningWeights);
    SetClassMetadata<PointObject>(MakeClassMetadata({
        "'Metadata::Vector2Property' { Name 'Position' Group 5 }",
        "'Metadata::Vector2Property' { Name 'Anchor' Group 6 Step [ 0.5 0.5 ] }",
        "'Metadata::SkinningWeightsProperty' { Name 'SkinningWeights' }",
    }));
}

PointObject::PointObject() = default;

PointObject::~PointObject() = default;

bool PointObject::HitTestInContext(const RenderContext&, const Vector2&) { return false; }

RenderContext& PointObject::TransformRenderContext(RenderContext& out, const RenderContext& parentContext)
{
    Matrix32 local;
    out = parentContext;
    out.transform = CalcTransformMatrix(local).Multiply(parentContext.transform);
    return out;
}

Matrix32& PointObject::CalcTransformMatrix(Matrix32& out)
{
    out.MakeIdentity();
    out.SetTranslation(CalcPositionInContainer());
    return out;
}

void PointObject::RenderInContext(const RenderContext&) {}

Vector2 PointObject::CalcPositionInContainer()
{
    Graphic* owner = DynamicCast<Graphic>(GetParent());
    const Vector2 anchored = ApplyAnchor(owner);
    if (skinningWeights.pairs[0].boneIndex == 0 || !owner || !owner->GetParent())
        return anchored;
    return ApplySkinning(*owner, anchored);
}

Vector2 PointObject::ApplyAnchor(const Graphic* owner) const
{
    if (std::fabs(anchor.x) < kAnchorEpsilon && std::fabs(anchor.y) < kAnchorEpsilon)
        return position;
    // Without a graphic there is no size to scale by; the point then stays
    // at its position rather than jumping to the origin.
    if (!owner)
        return position;
    const Vector2 size = owner->GetSize();
    return Vector2(position.x + anchor.x * size.x, position.y + anchor.y * size.y);
}

Vector2 PointObject::ApplySkinning(Graphic& owner, const Vector2& point) const
{
    // The bones live in the container's space, one level above the owner.
    Matrix32 ownerTransform;
    owner.CalcTransformMatrix(ownerTransform);
    const Vector2 inContainer = ownerTransform.TransformVector(point);
    const Vector2 skinned = owner.GetParent()->GetBones().TransformPoint(inContainer, skinningWeights);
    return ownerTransform.CalcInversed().TransformVector(skinned);
}

} // namespace Zobrel
