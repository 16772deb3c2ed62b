/*
 * Draws a texture as a nine-cell grid: the four corners keep their texture size, the edges stretch
 * along one axis and the centre stretches along both. The four offsets are fractions of the
 * texture's width and height that mark off the borders. BuildCells computes the cells from the
 * texture and the current size, and both rendering and hit testing use the same cells, the latter
 * by sampling the texel under the point.
 */
#include "Common/Actors/NineGrid.h"

#include "Common/Actors/Image.h"
#include "Common/Actors/UprightSpan.h"
#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Render/RenderContextPush.h"
#include "Common/Render/RenderSystem.h"
#include "Common/Scene/ClassMetadata.h"

#include <cmath>

namespace Zobrel {

void NineGrid::RegisterProperties()
{
    RegisterAnimatableProperty<NineGrid, std::string>("TexturePath", &NineGrid::GetTexturePath,
        &NineGrid::SetTexturePath);
    RegisterAnimatableProperty<NineGrid, float>("LeftOffset", &NineGrid::GetLeftOffset, &NineGrid::SetLeftOffset);
    RegisterAnimatableProperty<NineGrid, float>("TopOffset", &NineGrid::GetTopOffset, &NineGrid::SetTopOffset);
    RegisterAnimatableProperty<NineGrid, float>("RightOffset", &NineGrid::GetRightOffset, &NineGrid::SetRightOffset);
    RegisterAnimatableProperty<NineGrid, float>("BottomOffset", &NineGrid::GetBottomOffset,
        &NineGrid::SetBottomOffset);
    SetClassMetadata<NineGrid>(MakeClassMetadata({
        "'Metadata::PathProperty' { Name 'TexturePath' Wildcard 'Image files (*.png, *.dds)|*.*;*.png;*.dds' }",
        "'Metadata::FloatProperty' { Name 'LeftOffset' Step 0.001 }",
        "'Metadata::FloatProperty' { Name 'TopOffset' Step 0.001 }",
        "'Metadata::FloatProperty' { Name 'RightOffset' Step 0.001 }",
        "'Metadata::FloatProperty' { Name 'BottomOffset' Step 0.001 }",
    }));
}

// Hits are tested against the texture's pixels by default.
NineGrid::NineGrid() { SetHitTestMethod(HIT_TEST_CONTENTS); }

NineGrid::~NineGrid() = default;

void NineGrid::LoadResources()
{
    // Textures are loaded only for a presented grid.
    if (IsPresented())
        texture.Load();
}

void NineGrid::UnloadResources() { texture.Unload(); }

// A new base path only makes the texture resolve its path again.
void NineGrid::OnBasePathChanged() { texture.Resolve(*this); }

Vector2 NineGrid::GetDefaultSize()
{
    // The default size is the texture's own size when it is known.
    if (const std::optional<Vector2> size = texture.GetTextureSize())
        return *size;
    return Graphic::GetDefaultSize();
}

NineGrid::Cells NineGrid::BuildCells() const
{
    float textureWidth = 0.0f;
    float textureHeight = 0.0f;
    {
        // The peeked texture is held only inside this block, long enough to read its size.
        const ManagedTexturePtr measured = texture.Peek();
        textureWidth = float(measured->GetWidth());
        textureHeight = float(measured->GetHeight());
    }
    const Vector2 size = GetSize();
    const float aw = std::fabs(size.x);
    const float ah = std::fabs(size.y);
    // Border sizes are texture units, not fractions of the grid. Example: a texture 100 wide with
    // leftOffset 0.2 and rightOffset 0.1 gives borders of 20 and 10, with u running 0..0.2 for the
    // left column and 0.9..1 for the right.
    float left = leftOffset * textureWidth;
    float right = rightOffset * textureWidth;
    float top = topOffset * textureHeight;
    float bottom = bottomOffset * textureHeight;
    float uL = leftOffset;
    float uR = 1.0f - rightOffset;
    float vT = topOffset;
    float vB = 1.0f - bottomOffset;
    // A grid smaller than its texture along an axis stretches that axis
    // whole instead of squeezing its borders.
    if (textureWidth > aw) {
        // The border cells then have zero width and draw nothing, and the centre cell spans the
        // whole width with the full u range.
        left = right = 0.0f;
        uL = 0.0f;
        uR = 1.0f;
    }
    if (textureHeight > ah) {
        top = bottom = 0.0f;
        vT = 0.0f;
        vB = 1.0f;
    }
    // Each cell is x0, y0, x1, y1, then u0, v0, u1, v1. The order is the four corners, the centre,
    // then the top, bottom, left and right edges.
    Cells cells { {
        { 0, 0, left, top, 0, 0, uL, vT },
        { aw - right, 0, aw, top, uR, 0, 1, vT },
        { 0, ah - bottom, left, ah, 0, vB, uL, 1 },
        { aw - right, ah - bottom, aw, ah, uR, vB, 1, 1 },
        { left, top, aw - right, ah - bottom, uL, vT, uR, vB },
        { left, 0, aw - right, top, uL, 0, uR, vT },
        { left, ah - bottom, aw - right, ah, uL, vB, uR, 1 },
        { 0, top, left, ah - bottom, 0, vT, uL, vB },
        { aw - right, top, aw, ah - bottom, uR, vT, 1, vB },
    } };
    // A negative size mirrors the grid about the origin, as for every
    // graphic.
    for (Cell& cell : cells) {
        // Only positions are mirrored; texture coordinates are kept, so the picture is mirrored
        // too.
        if (size.x < 0.0f) {
            cell.x0 = -cell.x0;
            cell.x1 = -cell.x1;
        }
        if (size.y < 0.0f) {
            cell.y0 = -cell.y0;
            cell.y1 = -cell.y1;
        }
    }
    return cells;
}

void NineGrid::RenderInContext(const RenderContext& context)
{
    ManagedTexture* drawn = texture.GetLoaded();
    // Nothing is drawn until the texture is loaded.
    if (!drawn)
        return;
    const Cells cells = BuildCells();
    const RenderContextPush pushed(context);
    RenderSystem* render = RenderSystem::GetInstance();
    const int combineMode = RenderSystem::GetTextureCombineMode(BlendMode(context.blendMode));
    for (const Cell& cell : cells) {
        // MapTexCoord turns each cell's normalised coordinates into coordinates within the loaded
        // texture.
        render->DrawTexturedRect2d(drawn, Vector2(cell.x0, cell.y0), Vector2(cell.x1, cell.y1),
            texture.MapTexCoord(Vector2(cell.u0, cell.v0)), texture.MapTexCoord(Vector2(cell.u1, cell.v1)), 0.0f,
            Vector2(1.0f, 1.0f), context.color, combineMode);
    }
}

bool NineGrid::HitTestInContext(const RenderContext& context, const Vector2& point)
{
    if (!IsPresented())
        return false;
    if (GetHitTestMethod() != HIT_TEST_CONTENTS)
        return Graphic::HitTestInContext(context, point);
    // The point is taken into the grid's local space, where the cells are defined.
    const Vector2 local = context.transform.CalcInversed().TransformVector(point);
    const ManagedTexturePtr sampled = texture.Peek();
    NoteContentsHitTest(*sampled.Get());
    // Any cell whose texel under the point is opaque enough counts as a hit.
    for (const Cell& cell : BuildCells()) {
        if (CellHits(cell, local, *sampled.Get(), context.color))
            return true;
    }
    return false;
}

bool NineGrid::CellHits(const Cell& cell, const Vector2& local, const Texture& sampled, Color contextColor) const
{
    Cell upright = cell;
    Vector2 p = local;
    // Mirrored cells have reversed spans, so each axis is made ascending together with the point
    // before the range test and the fractions.
    MakeSpanUpright(upright.x0, upright.x1, p.x);
    MakeSpanUpright(upright.y0, upright.y1, p.y);
    // Half-open ranges. A zero-width cell, such as a border removed for a small grid, never hits,
    // which also keeps the divisions below from being by zero.
    if (p.x < upright.x0 || p.x >= upright.x1 || p.y < upright.y0 || p.y >= upright.y1)
        return false;
    // The point's fraction across the cell is carried into the cell's texture range. Example: a
    // cell 0..20 with u 0..0.2 and p.x = 5 gives fx = 0.25 and u = 0.05.
    const float fx = (p.x - upright.x0) / (upright.x1 - upright.x0);
    const float fy = (p.y - upright.y0) / (upright.y1 - upright.y0);
    const Vector2 mapped = texture.MapTexCoord(
        Vector2(upright.u0 + fx * (upright.u1 - upright.u0), upright.v0 + fy * (upright.v1 - upright.v0)));
    // The mapped coordinate is scaled to pixels and truncated to pick the texel.
    const Color texel = sampled.GetPixel(int(mapped.x * float(sampled.GetWidth())),
        int(mapped.y * float(sampled.GetHeight())));
    // The alpha after tinting by the context colour is compared with the threshold Image uses, so
    // a faded grid stops catching hits.
    return Color::Modulate(texel, contextColor).GetA() >= Image::hitTestAlphaThreshold;
}

} // namespace Zobrel
