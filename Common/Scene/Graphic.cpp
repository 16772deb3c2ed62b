/*
 * Implements the graphic's registered properties, its cached local transform, its anchor layout,
 * its hit tests and its cursor registration for each device slot. The geometry setters store the
 * new value and mark the cached matrix stale, and CalcTransformMatrix rebuilds it on its next use,
 * either directly or through the parent's bones. Reparenting marks the cached parent size stale
 * and holds presentation off. Update clears that hold first and then applies the anchors against
 * the parent's current size. Cursor keys come from the cursor service and are given back when a
 * slot is replaced or the graphic is destroyed.
 */
#include "Common/Scene/Graphic.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Core/MathFunctions.h"
#include "Common/Core/Paths.h"
#include "Common/Scene/ClassMetadata.h"
#include "Common/Scene/Scene.h"
#include "Common/Scene/SceneFiles.h"
#include "Common/Scene/SceneServices.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/FileOpenFlags.h"

#include <cmath>
#include <cstddef>

namespace Zobrel {

void Graphic::RegisterProperties()
{
    RegisterAnimatableProperty<Graphic, bool>("Visible", &Graphic::GetVisible, &Graphic::SetVisible);
    RegisterAnimatableProperty<Graphic, float>("Rotation", &Graphic::GetRotation, &Graphic::SetRotation);
    RegisterAnimatableProperty<Graphic, Vector2>("Position", &Graphic::GetPosition, &Graphic::SetPosition);
    RegisterAnimatableProperty<Graphic, Vector2>("Scale", &Graphic::GetScale, &Graphic::SetScale);
    RegisterAnimatableProperty<Graphic, Vector2>("Pivot", &Graphic::GetPivot, &Graphic::SetPivot);
    RegisterAnimatableProperty<Graphic, Vector2>("Size", &Graphic::GetSize, &Graphic::SetSize);
    RegisterAnimatableProperty<Graphic, Color>("Color", &Graphic::GetColor, &Graphic::SetColor);
    RegisterAnimatableProperty<Graphic, BlendMode>("BlendMode", &Graphic::GetBlendMode, &Graphic::SetBlendMode);
    RegisterProperty<Graphic, unsigned>("Anchors", &Graphic::GetAnchors, &Graphic::SetAnchors);
    RegisterProperty<Graphic, HitTestMethod>("HitTestMethod", &Graphic::GetHitTestMethod, &Graphic::SetHitTestMethod);
    // Layer always reads as 0 and ignores writes. It is registered as obsolete and has no entry in
    // the metadata below.
    RegisterProperty<Graphic, int>("Layer", &Graphic::GetLayer, &Graphic::SetLayer, PROPERTY_OBSOLETE);
    RegisterProperty<Graphic, SkinningWeights>("SkinningWeights", &Graphic::GetSkinningWeights,
        &Graphic::SetSkinningWeights);
    SetClassMetadata<Graphic>(MakeClassMetadata({
        "'Metadata::BoolProperty' { Name 'Visible' Group 2 }",
        "'Metadata::FloatProperty' { Name 'Rotation' Group 3 Step 1 }",
        "'Metadata::Vector2Property' { Name 'Position' Group 4 }",
        "'Metadata::Vector2Property' { Name 'Scale' Group 5 Step [ 0.01 0.01 ] }",
        "'Metadata::Vector2Property' { Name 'Pivot' Group 6 Step [ 0.01 0.01 ] }",
        "'Metadata::Vector2Property' { Name 'Size' Group 7 }",
        "'Metadata::BitMaskProperty' { Name 'Anchors' BitNames 'Left,Right,Top,Bottom,CenterH,CenterV' }",
        "'Metadata::ColorProperty' { Name 'Color' Group 9 }",
        "'Metadata::EnumProperty' { Name 'BlendMode' Group 10 Values "
        "'Default,Alpha,Add,Burn,Overlay,Modulate,Modulate2X,Silhouette,Opaque' }",
        "'Metadata::EnumProperty' { Name 'HitTestMethod' Values 'Bounding Rect,Contents,Skip' }",
        "'Metadata::SkinningWeightsProperty' { Name 'SkinningWeights' }",
    }));
}

Graphic::Graphic()
{
    // Actor prefetches its per-frame block by size; a member added to or
    // moved out of it must change that size too.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(Graphic, skinningWeights) - FrameStateStart() == FRAME_STATE_BYTES);
#pragma GCC diagnostic pop
    // Starts with a stale transform, so the first CalcTransformMatrix builds the matrix from the
    // member defaults.
    InvalidateTransform();
}

Graphic::~Graphic()
{
    // Keys can only be given back through a cursor service; without one they are left as they are.
    if (CursorService* cursors = SceneServices::GetCursorService()) {
        for (int& key : cursorKeys) {
            cursors->UnregisterCursor(key);
            key = 0;
        }
    }
}

// ---- properties ----

void Graphic::SetVisible(bool value) { visible = value; }

// Only the setters that feed the matrix invalidate it; visibility, colour and blend mode leave the
// cache alone.
void Graphic::SetRotation(float value) { StoreAndInvalidate(rotation, value); }

void Graphic::SetPosition(Vector2 value) { StoreAndInvalidate(position, value); }

void Graphic::SetScale(Vector2 value) { StoreAndInvalidate(scale, value); }

void Graphic::SetPivot(Vector2 value) { StoreAndInvalidate(pivot, value); }

void Graphic::SetSize(Vector2 value) { StoreAndInvalidate(size, value); }

// The colour's alpha counts too: a graphic with alpha 0 is neither drawn nor hit.
bool Graphic::IsPresented() const { return !awaitingFirstUpdate && visible && color.GetA() >= 1; }

// ---- copies and the tree ----

void Graphic::Assign(const Actor* source)
{
    Actor::Assign(source);
    // The parent-size cache is copied so that the copy measures anchor growth from the same parent
    // size as its source. A source that is not a graphic is fatal.
    const Graphic* graphic = DynamicCast<Graphic>(source);
    if (!graphic)
        PanicError(__FILE__, __LINE__, "Zobrel::Graphic.Assign(): the source is not a graphic");
    cachedParentSize = graphic->cachedParentSize;
}

void Graphic::SetParent(Actor* newParent)
{
    Actor::SetParent(newParent);
    // The stale mark makes the next ApplyAnchors only record the new parent's size. A different
    // parent's size is not growth, so nothing moves.
    cachedParentSize = Vector2(STALE_MARK, STALE_MARK);
    awaitingFirstUpdate = true;
}

void Graphic::OnParentChanged() { ApplyAnchors(); }

void Graphic::Update(int timeDelta)
{
    // The flag is cleared before the base update, so the graphic already counts as presented
    // during it. drawnByEffect is cleared last, after which an effect may set it again for this
    // frame.
    awaitingFirstUpdate = false;
    Actor::Update(timeDelta);
    ApplyAnchors();
    drawnByEffect = false;
}

void Graphic::ApplyAnchors()
{
    // Anchors follow a graphic parent's size; under any other parent there
    // is no size to follow.
    if (anchors == 0)
        return;
    const Graphic* parentGraphic = DynamicCast<Graphic>(GetParent());
    if (!parentGraphic)
        return;
    const Vector2 parentSize = parentGraphic->size;
    // Vector2's == is approximate; the cache must follow every change.
    const bool unchanged = cachedParentSize.x == STALE_MARK
        || (cachedParentSize.x == parentSize.x && cachedParentSize.y == parentSize.y);
    if (!unchanged) {
        const float grownWidth = parentSize.x - cachedParentSize.x;
        const float grownHeight = parentSize.y - cachedParentSize.y;
        if (anchors & ANCHOR_CENTER_H)
            position.x += grownWidth * 0.5f;
        else if ((anchors & (ANCHOR_LEFT | ANCHOR_RIGHT)) == (ANCHOR_LEFT | ANCHOR_RIGHT)) {
            size.x += grownWidth;
            position.x += grownWidth * pivot.x;
        } else if (anchors & ANCHOR_RIGHT)
            position.x += grownWidth;
        if (anchors & ANCHOR_CENTER_V)
            position.y += grownHeight * 0.5f;
        else if ((anchors & (ANCHOR_TOP | ANCHOR_BOTTOM)) == (ANCHOR_TOP | ANCHOR_BOTTOM)) {
            size.y += grownHeight;
            position.y += grownHeight * pivot.y;
        } else if (anchors & ANCHOR_BOTTOM)
            position.y += grownHeight;
        InvalidateTransform();
    }
    cachedParentSize = parentSize;
}

// ---- transforms ----

Matrix32& Graphic::CalcTransformMatrix(Matrix32& out)
{
    // A skinned graphic rebuilds its matrix on every call, because the result depends on the
    // parent's bones and the cache does not follow them.
    if (cachedTransform._11 != STALE_MARK && !skinned) {
        out = cachedTransform;
        return out;
    }
    float cosine = 0.0f;
    // The constant is pi/180, so rotation is in degrees. At 90 degrees the cosine is 0 and the
    // sine is 1, so xAxis becomes (0, scale.x).
    const float sine = FastSinCos(static_cast<float>(rotation * 0.017453292519943295), &cosine, true);
    const Vector2 xAxis(scale.x * cosine, scale.x * sine);
    const Vector2 yAxis(-scale.y * sine, scale.y * cosine);
    // A skinned graphic with no parent has no bones and falls back to the plain transform.
    if (skinned && GetParent())
        StoreSkinnedTransform(xAxis, yAxis);
    else
        StoreTransform(xAxis, yAxis, position);
    out = cachedTransform;
    return out;
}

void Graphic::StoreTransform(Vector2 xAxis, Vector2 yAxis, Vector2 origin)
{
    const float pivotX = pivot.x * size.x;
    const float pivotY = pivot.y * size.y;
    Matrix32& m = cachedTransform;
    m._11 = xAxis.x;
    m._12 = xAxis.y;
    m._21 = yAxis.x;
    m._22 = yAxis.y;
    // The origin is put where the pivot lands. For example, with pivot (0.5,0.5), size (100,50),
    // scale 1, no rotation and position (200,100), _31 is 150 and _32 is 75, so the rectangle's
    // centre sits at the position.
    m._31 = origin.x - (pivotX * m._11 + pivotY * m._21);
    m._32 = origin.y - (pivotX * m._12 + pivotY * m._22);
}

void Graphic::StoreSkinnedTransform(Vector2 xAxis, Vector2 yAxis)
{
    const Skinning& bones = GetParent()->GetBones();
    // The position and the tips of both axes are mapped through the bones. The differences become
    // the skinned axes, which follows the deformation near the position.
    const Vector2 placed = bones.TransformPoint(position, skinningWeights);
    StoreTransform(bones.TransformPoint(position + xAxis, skinningWeights) - placed,
        bones.TransformPoint(position + yAxis, skinningWeights) - placed, placed);
}

RenderContext& Graphic::TransformRenderContext(RenderContext& out, const RenderContext& parentContext)
{
    Matrix32 local;
    // The local matrix is multiplied by the parent's, so the local transform comes first.
    out.transform = CalcTransformMatrix(local).Multiply(parentContext.transform);
    out.color = Color::Modulate(parentContext.color, color);
    // BLEND_DEFAULT inherits the parent's blend mode.
    out.blendMode = blendMode == BLEND_DEFAULT ? parentContext.blendMode : blendMode;
    return out;
}

// ---- hit tests and cursors ----

bool Graphic::HitTestInContext(const RenderContext& context, const Vector2& point)
{
    // A graphic that is not presented is never hit, and neither are its children through
    // HIT_TEST_CONTENTS.
    if (!IsPresented())
        return false;
    switch (hitTestMethod) {
    case HIT_TEST_BOUNDING_RECT:
        return HitsBoundingRect(context, point);
    case HIT_TEST_CONTENTS:
        return HitsContents(context, point);
    // Skip, and any other value, never hits.
    default:
        return false;
    }
}

bool Graphic::HitsBoundingRect(const RenderContext& context, const Vector2& point) const
{
    Vector2 local = context.transform.CalcInversed().TransformVector(point);
    float width = size.x;
    float height = size.y;
    // Rectangles narrower than 0.001 in either direction never hit. With a width of -80, a local x
    // of -30 becomes 30 and falls inside [0,80).
    if (std::fabs(width) < 0.001f || std::fabs(height) < 0.001f)
        return false;
    // A negative size mirrors the rectangle.
    if (width < 0.0f) {
        local.x = -local.x;
        width = -width;
    }
    if (height < 0.0f) {
        local.y = -local.y;
        height = -height;
    }
    return local.x >= 0.0f && local.x < width && local.y >= 0.0f && local.y < height;
}

bool Graphic::HitsContents(const RenderContext& context, const Vector2& point)
{
    const ActorCollection& children = GetActors();
    // A script's hit test may remove children.
    for (int i = 0; i < children.GetCount(); ++i) {
        Actor* child = children.GetActive(i);
        if (!child)
            continue;
        const BusyHold busy(child);
        RenderContext childContext;
        if (child->HitTestInContext(child->TransformRenderContext(childContext, context), point))
            return true;
    }
    return false;
}

int Graphic::FindCursorAt(const RenderContext& context, int deviceSlot, const Vector2& point)
{
    if (!IsPresented())
        return 0;
    // The children are searched first, so an inner cursor wins over this graphic's own.
    if (const int inner = Actor::FindCursorAt(context, deviceSlot, point))
        return inner;
    if (!IsDeviceSlot(deviceSlot))
        return 0;
    const int own = cursorKeys[deviceSlot];
    return own != 0 && HitTestInContext(context, point) ? own : 0;
}

void Graphic::SetCursor(int deviceSlot, Graphic* cursor)
{
    // Slots come from scripts; one outside the table names no cursor.
    if (!IsDeviceSlot(deviceSlot))
        return;
    CursorService* cursors = SceneServices::GetCursorService();
    int& key = cursorKeys[deviceSlot];
    if (key != 0 && cursors)
        cursors->UnregisterCursor(key);
    // Without a cursor service the slot's key becomes 0. A null cursor is still passed to
    // RegisterCursor.
    key = cursors ? cursors->RegisterCursor(cursor) : 0;
}

void Graphic::SetCursorFromSkin(int deviceSlot, const std::string& name)
{
    Graphic* cursor = nullptr;
    // With no skin scene, or no graphic of that name, a null cursor replaces the slot's
    // registration.
    if (Scene* skin = SceneServices::GetSkinScene())
        cursor = DynamicCast<Graphic>(skin->GetActors().FindByName(name));
    SetCursor(deviceSlot, cursor);
}

// ---- resources and sources ----

void Graphic::LoadResources()
{
    // Resources are loaded and unloaded only while the graphic is presented.
    if (IsPresented())
        Actor::LoadResources();
}

void Graphic::UnloadResources()
{
    if (IsPresented())
        Actor::UnloadResources();
}

Vector2& Graphic::MapTexCoord(Vector2& out, const Vector2& in)
{
    // This is the identity mapping.
    out = in;
    return out;
}

void Graphic::ApplySource(Actor* loaded)
{
    // A root that is not a graphic is left untouched. Update(0) advances no time.
    Graphic* root = DynamicCast<Graphic>(loaded);
    if (!root)
        return;
    // Anchored children lay themselves out for this size before they move.
    root->SetSize(size);
    root->Update(0);
}

Vector2 Graphic::GetDefaultSize()
{
    const std::string source = GetSourcePath();
    // The source scene is loaded only when the source path exists under the base path, and only
    // the root's size is read from it.
    if (!source.empty()) {
        const std::string basePath = GetBasePath();
        if (BundleSystem::GetInstance()->PathExists(ConcatPaths(basePath, source), FIND_FILE)) {
            // The root's script code may try to keep it meanwhile.
            const EngineTemporary<Actor> scene(CreateSceneFromFile(basePath, source), SCENE_BEING_LOADED);
            if (const Graphic* root = DynamicCast<Graphic>(scene.Get()))
                return root->size;
        }
    }
    // This matches the default of the size member.
    return Vector2(100.0f, 100.0f);
}

} // namespace Zobrel
