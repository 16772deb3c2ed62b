/*
 * Builds a grid of (NumRows+1) x (NumCols+1) MeshPoint children and draws the texture across it,
 * one quad per cell. RestoreConsistency rebuilds the children row by row, naming each "row;col"
 * and placing its anchor and UV on the unit grid. IsConsistent compares the child count with the
 * point count. Rendering first caches each child's place, texture coordinate and color in
 * vertices. DrawCells then walks the cells and draws only those whose four corners are MeshPoints,
 * so a child of any other kind leaves a hole.
 */
#include "Common/Actors/DistortionMesh.h"

#include "Common/Actors/MeshPoint.h"
#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Core/Fatal.h"
#include "Common/Render/RenderContextPush.h"
#include "Common/Render/RenderSystem.h"
#include "Common/Scene/ClassMetadata.h"

#include <string>

namespace Zobrel {

namespace {

    // The grid coordinate of line `index` of `count` cells. A count of 0
    // still has its one line of points; it sits at 0 rather than at 0 / 0.
    float GridFraction(std::int64_t index, int count) { return float(index) / float(count == 0 ? 1 : count); }

} // namespace

void DistortionMesh::RegisterProperties()
{
    RegisterAnimatableProperty<DistortionMesh, std::string>("TexturePath", &DistortionMesh::GetTexturePath,
        &DistortionMesh::SetTexturePath);
    RegisterProperty<DistortionMesh, int>("NumRows", &DistortionMesh::GetNumRows, &DistortionMesh::SetNumRows);
    RegisterProperty<DistortionMesh, int>("NumCols", &DistortionMesh::GetNumCols, &DistortionMesh::SetNumCols);
    SetClassMetadata<DistortionMesh>(MakeClassMetadata({
        "'Metadata::PathProperty' { Name 'TexturePath' Wildcard 'Image files (*.png, *.dds)|*.*;*.png;*.dds' }",
        "'Metadata::IntProperty' { Name 'NumRows' }",
        "'Metadata::IntProperty' { Name 'NumCols' }",
    }));
}

DistortionMesh::DistortionMesh()
{
    SetCompound(true);
    // The constructor builds the default grid at once, so a new mesh has its points before any
    // property is set.
    RestoreConsistency();
}

DistortionMesh::~DistortionMesh() = default;

bool DistortionMesh::IsConsistent() const
{
    return GetActors().GetCount() == GetPointCount() && Graphic::IsConsistent();
}

void DistortionMesh::RestoreConsistency()
{
    // The limit is checked only for non-negative counts; with a negative count, the loops below
    // build no points at all.
    if (numRows >= 0 && numCols >= 0 && GetPointCount() > MAX_POINTS)
        PanicErrorString(__FILE__, __LINE__,
            "A distortion mesh of " + std::to_string(numRows) + " x " + std::to_string(numCols)
                + " cells has more than the " + std::to_string(MAX_POINTS) + " points a mesh may have");
    // All existing points are dropped first, so any changes made to them are lost when the grid is
    // rebuilt.
    GetActors().Clear();
    // 64-bit counters let r and c step past numRows and numCols without overflowing.
    for (std::int64_t r = 0; r <= numRows; ++r) {
        for (std::int64_t c = 0; c <= numCols; ++c) {
            auto* point = new MeshPoint();
            point->SetName(std::to_string(r) + ";" + std::to_string(c));
            // The column sets x and the row sets y: in a 2 x 4 mesh, point "1;3" sits at (0.75,
            // 0.5).
            const Vector2 place(GridFraction(c, numCols), GridFraction(r, numRows));
            point->SetAnchor(place);
            point->SetUV(place);
            GetActors().Add(point);
        }
    }
}

void DistortionMesh::LoadResources()
{
    // Only a presented mesh loads its texture; for any other, this does nothing.
    if (IsPresented())
        texture.Load();
}

void DistortionMesh::UnloadResources() { texture.Unload(); }

void DistortionMesh::OnBasePathChanged() { texture.Resolve(*this); }

Vector2 DistortionMesh::GetDefaultSize()
{
    if (const std::optional<Vector2> size = texture.GetTextureSize())
        return *size;
    return Graphic::GetDefaultSize();
}

void DistortionMesh::RenderInContext(const RenderContext& context)
{
    ManagedTexture* drawn = texture.GetLoaded();
    if (!drawn)
        return;
    const RenderContextPush pushed(context);
    PrepareVertices(context);
    DrawCells(drawn, RenderSystem::GetTextureCombineMode(BlendMode(context.blendMode)));
}

// Up to four cells share a point: its place (skinning included) is worked
// out once here rather than once per cell.
void DistortionMesh::PrepareVertices(const RenderContext& context)
{
    const ActorCollection& children = GetActors();
    // Sized to the child list rather than the grid, and reset on each render, so an entry whose
    // child is no MeshPoint stays not present.
    vertices.assign(size_t(children.GetCount()), Vertex());
    for (int i = 0; i < children.GetCount(); ++i) {
        MeshPoint* point = DynamicCast<MeshPoint>(children.Get(i));
        if (!point)
            continue;
        Vertex& v = vertices[size_t(i)];
        v.present = true;
        v.corner = point->CalcPositionInContainer();
        v.texCoord = texture.MapTexCoord(point->GetUV());
        // The point color is modulated by the context color, so a tint on the context reaches
        // every corner.
        v.color = Color::Modulate(point->GetColor(), context.color);
    }
}

void DistortionMesh::DrawCells(ManagedTexture* drawn, int combineMode)
{
    RenderSystem* render = RenderSystem::GetInstance();
    const std::int64_t pointCount = std::int64_t(vertices.size());
    for (std::int64_t r = 0; r < numRows; ++r) {
        // Grid indexes only grow from here on: once the row below lies past
        // the child list, no later cell can be whole.
        if (GridIndex(r + 1, 0) >= pointCount)
            break;
        for (std::int64_t c = 0; c < numCols; ++c) {
            // The corners go round the cell: (r,c), (r,c+1), (r+1,c+1), (r+1,c).
            const std::int64_t corners[4] = { GridIndex(r, c), GridIndex(r, c + 1), GridIndex(r + 1, c + 1),
                GridIndex(r + 1, c) };
            // Corner 2 has the cell's largest index; once it lies past the list, the rest of this
            // row is skipped as well.
            if (corners[2] >= pointCount)
                break;
            Vector2 places[4];
            Vector2 texCoords[4];
            Color colors[4];
            bool whole = true;
            // The loop stops at the first missing corner, and the cell is then not drawn.
            for (int k = 0; k < 4 && whole; ++k) {
                const Vertex& v = vertices[size_t(corners[k])];
                whole = v.present;
                places[k] = v.corner;
                texCoords[k] = v.texCoord;
                colors[k] = v.color;
            }
            if (whole)
                render->DrawTexturedQuad2D(drawn, places, texCoords, colors, combineMode);
        }
    }
}

} // namespace Zobrel
