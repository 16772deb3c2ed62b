/*
 * Draws a content graphic through a mask graphic, the two siblings right after the effect. Update
 * marks both as drawn by the effect so they skip their own drawing. Rendering maps each one's unit
 * square into the shared parent space, clips the content rectangle against the mask's four edges,
 * and maps every remaining vertex into both textures before one masked triangle-fan draw.
 */
#include "Common/Actors/MaskedEffect.h"

#include "Common/Actors/Image.h"
#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Render/RenderContextPush.h"
#include "Common/Render/RenderSystem.h"
#include "Common/Render/Texture.h"
#include "Common/Scene/ClassMetadata.h"
#include "Common/Scene/Graphic.h"

#include <array>
#include <cmath>

namespace Zobrel {

namespace {

    constexpr int QUAD_CORNERS = 4;
    // Points closer to a clip line than this lie on it.
    constexpr float ON_LINE = 0.00001f;

    using Polygon = std::array<Vector2, MaskedEffect::MAX_CLIP_VERTICES>;

    // Twice the signed area of triangle a, b, p. Example with a=(0,0), b=(1,0): p=(0,1) gives 1*1
    // - 0*0 = 1, positive, and with y down that point lies inside the square walked (0,0), (1,0),
    // (1,1), (0,1).
    float SideOf(const Vector2& p, const Vector2& a, const Vector2& b)
    {
        return (p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y);
    }

    int SideClass(float side)
    {
        if (std::fabs(side) < ON_LINE)
            return 0;
        return side < 0.0f ? -1 : 1;
    }

    // Carries the unit square onto the graphic's rectangle in its parent's
    // space.
    Matrix32 CalcUnitSquareMatrix(Graphic& graphic)
    {
        Matrix32 scaling;
        scaling._11 = graphic.GetSize().x;
        scaling._22 = graphic.GetSize().y;
        Matrix32 local;
        return scaling.Multiply(graphic.CalcTransformMatrix(local));
    }

    // (1, 1) reaches the image's corner inside a padded texture.
    Vector2 CalcUsedFraction(const Texture& texture)
    {
        // A zero allocated size would divide by zero, so the whole texture is taken as used.
        if (texture.GetTextureWidth() == 0 || texture.GetTextureHeight() == 0)
            return Vector2(1.0f, 1.0f);
        // Example: a 100x50 image in a 128x64 texture gives (0.78125, 0.78125).
        return Vector2(float(texture.GetWidth()) / float(texture.GetTextureWidth()),
            float(texture.GetHeight()) / float(texture.GetTextureHeight()));
    }

    // Where the points of the parent's space fall in one graphic's texture.
    class TextureMapping {
    public:
        // The inverse takes parent-space points back to 0..1 within the graphic; RenderMasked has
        // already refused a zero determinant.
        TextureMapping(Graphic& graphic, const Matrix32& unitSquareMatrix)
            : graphic(graphic)
            , toUnitSquare(unitSquareMatrix.CalcInversed())
            , usedFraction(CalcUsedFraction(*graphic.GetTexture()))
        {
            if (const Image* image = DynamicCast<Image>(&graphic)) {
                windowMin = image->GetTexCoordForMins();
                windowMax = image->GetTexCoordForMaxs();
            }
        }

        // Example: s = (0.5, 0.5) with window (0,0) to (0.5,1) gives windowed (0.25, 0.5) before
        // atlas and padding mapping.
        Vector2 Map(const Vector2& point) const
        {
            const Vector2 s = toUnitSquare.TransformVector(point);
            const Vector2 windowed(windowMin.x + (windowMax.x - windowMin.x) * s.x,
                windowMin.y + (windowMax.y - windowMin.y) * s.y);
            // The atlas rectangle first, then the texture's padding, as the
            // image's own drawing does.
            Vector2 placed;
            graphic.MapTexCoord(placed, windowed);
            return Vector2(placed.x * usedFraction.x, placed.y * usedFraction.y);
        }

    private:
        Graphic& graphic;
        Matrix32 toUnitSquare;
        Vector2 usedFraction;
        Vector2 windowMin { 0.0f, 0.0f };
        Vector2 windowMax { 1.0f, 1.0f };
    };

    std::array<Vector2, QUAD_CORNERS> MapUnitSquare(const Matrix32& m)
    {
        return { m.TransformVector(Vector2(0.0f, 0.0f)), m.TransformVector(Vector2(1.0f, 0.0f)),
            m.TransformVector(Vector2(1.0f, 1.0f)), m.TransformVector(Vector2(0.0f, 1.0f)) };
    }

} // namespace

void MaskedEffect::RegisterProperties()
{
    RegisterProperty<MaskedEffect, bool>("Enabled", &MaskedEffect::GetEnabled, &MaskedEffect::SetEnabled);
    RegisterAnimatableProperty<MaskedEffect, BlendMode>("BlendMode", &MaskedEffect::GetBlendMode,
        &MaskedEffect::SetBlendMode);
    SetClassMetadata<MaskedEffect>(MakeClassMetadata({
        "'Metadata::BoolProperty' { Name 'Enabled' }",
        "'Metadata::EnumProperty' { Name 'BlendMode' Group 10 Values "
        "'Default,Alpha,Add,Burn,Overlay,Modulate,Modulate2X,Silhouette' }",
    }));
}

MaskedEffect::MaskedEffect() = default;

MaskedEffect::~MaskedEffect() = default;

bool MaskedEffect::FindPair(Graphic*& content, Graphic*& mask) const
{
    const Actor* parent = GetParent();
    if (!parent)
        return false;
    const ActorCollection& siblings = parent->GetActors();
    const int own = siblings.IndexOf(this);
    // Example: with 5 siblings and the effect at index 2, 2 + 2 < 5 passes and indices 3 and 4
    // exist; at index 3, 3 + 2 = 5 fails.
    if (own < 0 || own + 2 >= siblings.GetCount())
        return false;
    content = DynamicCast<Graphic>(siblings.Get(own + 1));
    mask = DynamicCast<Graphic>(siblings.Get(own + 2));
    return content && mask;
}

void MaskedEffect::Update(int timeDelta)
{
    Actor::Update(timeDelta);
    Graphic* content = nullptr;
    Graphic* mask = nullptr;
    // The siblings have updated already (last child first) and cleared their
    // flags; set now, the flags last through the frame's drawing.
    if (!enabled || !FindPair(content, mask))
        return;
    // The flags are set again on each update while enabled; once disabled or the pair breaks,
    // nothing here sets them and the siblings draw themselves again.
    content->SetDrawnByEffect(true);
    mask->SetDrawnByEffect(true);
}

void MaskedEffect::RenderInContext(const RenderContext& context)
{
    Graphic* content = nullptr;
    Graphic* mask = nullptr;
    // A graphic without a texture skips the frame, yet it still does not draw itself, since Update
    // set its flag.
    if (!enabled || !FindPair(content, mask) || !content->GetTexture() || !mask->GetTexture())
        return;
    const RenderContextPush pushed(
        context, blendMode != BLEND_DEFAULT ? blendMode : BlendMode(context.blendMode));
    RenderMasked(context, *content, *mask);
}

void MaskedEffect::RenderMasked(const RenderContext& context, Graphic& content, Graphic& mask) const
{
    const Matrix32 contentMatrix = CalcUnitSquareMatrix(content);
    const Matrix32 maskMatrix = CalcUnitSquareMatrix(mask);
    // A rectangle without area covers nothing, and has no texture
    // coordinates to give: a flat mask's edges would clip nothing away.
    if (contentMatrix.CalcDeterminant() == 0.0f || maskMatrix.CalcDeterminant() == 0.0f)
        return;
    Polygon polygon;
    const auto contentCorners = MapUnitSquare(contentMatrix);
    std::copy(contentCorners.begin(), contentCorners.end(), polygon.begin());
    int count = QUAD_CORNERS;

    const auto q = MapUnitSquare(maskMatrix);
    // A mirrored mask winds the other way; its edges are walked backwards.
    const bool reversed = (q[2].x - q[1].x) * (q[1].y - q[0].y) > (q[1].x - q[0].x) * (q[2].y - q[1].y);
    // The winding test compares edge cross products: for the plain unit square it is (1-1)*(0-0) =
    // 0 > 1*1, false, so edges run forward. The loop stops early once the polygon is clipped away
    // to count 0.
    for (int k = 0; k < QUAD_CORNERS && count > 0; ++k) {
        const Vector2& from = q[size_t(k)];
        const Vector2& to = q[size_t((k + 1) % QUAD_CORNERS)];
        count = reversed ? ClipPolygonByLine(polygon.data(), count, to, from)
                         : ClipPolygonByLine(polygon.data(), count, from, to);
    }
    if (count < 3)
        return;

    const TextureMapping contentMapping(content, contentMatrix);
    const TextureMapping maskMapping(mask, maskMatrix);
    Polygon contentUVs;
    Polygon maskUVs;
    for (int i = 0; i < count; ++i) {
        contentUVs[size_t(i)] = contentMapping.Map(polygon[size_t(i)]);
        maskUVs[size_t(i)] = maskMapping.Map(polygon[size_t(i)]);
    }
    const Color colour = Color::Modulate(Color::Modulate(content.GetColor(), mask.GetColor()), context.color);
    RenderSystem::GetInstance()->DrawMaskedTriangleFans2d(content.GetTexture(), mask.GetTexture(), polygon.data(),
        contentUVs.data(), maskUVs.data(), count, colour);
}

int MaskedEffect::ClipPolygonByLine(Vector2* polygon, int count, const Vector2& a, const Vector2& b)
{
    Polygon output;
    int written = 0;
    // Vertices past MAX_CLIP_VERTICES are dropped instead of overrunning the array; each clip of a
    // convex polygon adds at most one vertex.
    auto emit = [&](const Vector2& point) {
        if (written < MAX_CLIP_VERTICES)
            output[size_t(written++)] = point;
    };
    for (int i = 0; i < count; ++i) {
        const Vector2& current = polygon[i];
        const Vector2& next = polygon[(i + 1) % count];
        const float currentSide = SideOf(current, a, b);
        const int currentClass = SideClass(currentSide);
        const int nextClass = SideClass(SideOf(next, a, b));
        if (currentClass >= 0)
            emit(current);
        // Only a strict change of side yields a crossing; a product of 0 means an endpoint lies on
        // the line and is emitted as a vertex itself.
        if (currentClass * nextClass < 0) {
            // t is the current side over the change in side along the edge, so it lies in 0..1.
            // Example: edge (0,-1) to (0,1) against a=(0,0), b=(1,0): side -1, denominator 0*0 -
            // 2*1 = -2, t = 0.5, crossing (0,0).
            const float t = currentSide / ((next.x - current.x) * (b.y - a.y) - (next.y - current.y) * (b.x - a.x));
            emit(current + (next - current) * t);
        }
    }
    // With fewer than three vertices there is no area, and the caller's array is left as it was.
    if (written < 3)
        return 0;
    std::copy(output.begin(), output.begin() + written, polygon);
    return written;
}

} // namespace Zobrel
