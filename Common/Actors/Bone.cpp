/*
 * Computes a 2-D bone's pose on each update and stores it in its parent actor's Skinning table,
 * under the bone's index. Update copies the local pose into that entry. With a base bone,
 * PlaceAfterBase re-expresses the pose from the base's entry. Update then derives the tip and
 * caches world start, end and rotation for the getters and CalcBoneTransform. Once RefLength is
 * set, it also builds the skinning matrix. The base entry holds whatever the base bone last wrote,
 * so a child updated before its base in a frame follows the base's earlier pose.
 */
#include "Common/Actors/Bone.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Scene/ClassMetadata.h"

#include <cmath>

namespace Zobrel {

namespace {

    // Lengths closer to zero than this divide as this.
    constexpr float MIN_LENGTH = 0.0001f;

    // Lengths outside the band keep their sign, but tiny ones turn positive: -0.00005 becomes
    // 0.0001, while -2 stays -2.
    float NonZeroLength(float length) { return std::fabs(length) < MIN_LENGTH ? MIN_LENGTH : length; }

} // namespace

void Bone::RegisterProperties()
{
    RegisterAnimatableProperty<Bone, Vector2>("Position", &Bone::GetPosition, &Bone::SetPosition);
    RegisterAnimatableProperty<Bone, float>("Rotation", &Bone::GetRotation, &Bone::SetRotation);
    RegisterAnimatableProperty<Bone, float>("Length", &Bone::GetLength, &Bone::SetLength);
    RegisterProperty<Bone, bool>("IKStopper", &Bone::GetIKStopper, &Bone::SetIKStopper);
    RegisterProperty<Bone, int>("Index", &Bone::GetIndex, &Bone::SetIndex);
    RegisterProperty<Bone, int>("BaseIndex", &Bone::GetBaseIndex, &Bone::SetBaseIndex);
    RegisterProperty<Bone, float>("EffectiveRadius", &Bone::GetEffectiveRadius, &Bone::SetEffectiveRadius);
    RegisterProperty<Bone, float>("FadeoutZone", &Bone::GetFadeoutZone, &Bone::SetFadeoutZone);
    RegisterProperty<Bone, Vector2>("RefPosition", &Bone::GetRefPosition, &Bone::SetRefPosition);
    RegisterProperty<Bone, float>("RefRotation", &Bone::GetRefRotation, &Bone::SetRefRotation);
    RegisterProperty<Bone, float>("RefLength", &Bone::GetRefLength, &Bone::SetRefLength);
    // Both retired names share a getter that reads 0 and a setter that drops the value.
    RegisterObsoleteAnimatableProperty<Bone, float>("SkinningScale", &Bone::GetRetired, &Bone::SetRetired);
    RegisterObsoleteAnimatableProperty<Bone, float>("SkinningFalloff", &Bone::GetRetired, &Bone::SetRetired);
    SetClassMetadata<Bone>(MakeClassMetadata({
        "'Metadata::Vector2Property' { Name 'Position' }",
        "'Metadata::FloatProperty' { Name 'Rotation' Group 1 Step 1 }",
        "'Metadata::FloatProperty' { Name 'Length' Group 2 Step 1 }",
        "'Metadata::BoolProperty' { Name 'IKStopper' }",
        "'Metadata::IntProperty' { Name 'Index' }",
        "'Metadata::IntProperty' { Name 'BaseIndex' }",
        "'Metadata::FloatProperty' { Name 'EffectiveRadius' Step 1 }",
        "'Metadata::FloatProperty' { Name 'FadeoutZone' Step 1 }",
        "'Metadata::Vector2Property' { Name 'RefPosition' }",
        "'Metadata::FloatProperty' { Name 'RefRotation' }",
        "'Metadata::FloatProperty' { Name 'RefLength' }",
    }));
}

Bone::Bone() = default;

Bone::~Bone() = default;

void Bone::Update(int timeDelta)
{
    Actor::Update(timeDelta);
    Actor* container = GetParent();
    // Archives and scripts may hold negative numbers: like 0, they name no
    // entry, so a damaged skeleton still plays.
    if (index <= 0 || !container)
        return;
    Skinning& table = container->GetBones();
    const bool hasBase = baseIndex > 0;
    // Growing the table moves its entries: grow it for both numbers before
    // holding either entry.
    if (hasBase)
        table.GetBone(baseIndex);
    BoneEntry& entry = table.GetBone(index);
    // The local pose goes in first. With a base, position and rotation are then replaced by the
    // placed pose, while length stays as set.
    entry.position = position;
    entry.rotation = rotation;
    entry.length = length;
    if (hasBase)
        PlaceAfterBase(entry, table.GetBone(baseIndex));
    // The tip lies length units from the start along the entry's rotation: at rotation 0 with
    // length 100, it is 100 units along +x.
    Vector2 reach(entry.length, 0.0f);
    reach.Rotate(DegreesToRadians(entry.rotation));
    entry.tip = entry.position + reach;
    worldRotation = entry.rotation;
    worldStart = entry.position;
    worldEnd = entry.tip;
    // With RefLength at 0, no skinning matrix is built, and the entry keeps whatever matrix it
    // held.
    if (refLength != 0.0f)
        entry.matrix = CalcSkinningMatrix(entry);
}

void Bone::PlaceAfterBase(BoneEntry& entry, const BoneEntry& base) const
{
    // Along the base bone in base lengths, across it in plain units, from
    // its end. The base may be this bone's own entry, so read it first.
    const float baseLength = NonZeroLength(base.length);
    const Vector2 along = base.tip - base.position;
    const Vector2 across(-along.y, along.x);
    // Since across is as long as along, dividing by the base length turns position.y into plain
    // units. Example: a base from (0,0) to (10,0) and position (0.5, 20) give along (10,0), across
    // (0,10), and start (10,0) + (5,0) + (0,20) = (15,20).
    const Vector2 start = base.tip + along * position.x + across * (position.y / baseLength);
    // Rotations add, so the bone keeps its angle relative to the base as the base turns.
    const float turned = base.rotation + rotation;
    entry.position = start;
    entry.rotation = turned;
}

Matrix32 Bone::CalcSkinningMatrix(const BoneEntry& entry) const
{
    // The bone stretches only along its own axis: length 150 over RefLength 100 gives scale (1.5,
    // 1).
    const float stretch = length / NonZeroLength(refLength);
    const Vector2 origin(0.0f, 0.0f);
    Matrix32 reference;
    reference.SetTransform(origin, Vector2(1.0f, 1.0f), DegreesToRadians(refRotation), refPosition);
    Matrix32 current;
    current.SetTransform(origin, Vector2(stretch, 1.0f), DegreesToRadians(entry.rotation), entry.position);
    // Into the reference frame, then out of the current one.
    return reference.CalcInversed().Multiply(current);
}

Matrix32 Bone::CalcBoneTransform() const
{
    Matrix32 frame;
    frame.SetTransform(Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), DegreesToRadians(worldRotation), worldStart);
    return frame;
}

RenderContext& Bone::TransformRenderContext(RenderContext& out, const RenderContext& parentContext)
{
    out = parentContext;
    // The parent's other context settings pass through unchanged; only the transform is composed
    // with the bone's frame.
    out.transform = CalcBoneTransform().Multiply(parentContext.transform);
    return out;
}

} // namespace Zobrel
