#pragma once

#include "Common/Actors/TexturePath.h"
#include "Common/Scene/Graphic.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zobrel {

// A texture drawn over a grid of movable vertices: (NumRows + 1) x
// (NumCols + 1) MeshPoint children, row by row, each with its own place,
// texture coordinate and colour. A fresh grid is anchored to the mesh's
// size, so it covers the rectangle evenly until its points are moved.
class DistortionMesh : public AnimableClass<DistortionMesh, Graphic> {
public:
    DistortionMesh();
    ~DistortionMesh() override;

    static void RegisterProperties();

    bool IsConsistent() const override;
    // Builds the grid anew from NumRows and NumCols.
    void RestoreConsistency() override;
    void LoadResources() override;
    void UnloadResources() override;
    void RenderInContext(const RenderContext& context) override;
    void OnBasePathChanged() override;
    bool IsResourceMissing() const override { return texture.IsMissing(); }
    Vector2 GetDefaultSize() override;

    std::string GetTexturePath() const { return texture.GetPath(); }
    void SetTexturePath(std::string path) { texture.SetPath(*this, path); }
    // The most points a grid may have, (rows + 1) x (cols + 1): a larger one
    // is fatal when the grid is built.
    static constexpr std::int64_t MAX_POINTS = 1 << 20;

    int GetNumRows() const { return numRows; }
    void SetNumRows(int value) { numRows = value; }
    int GetNumCols() const { return numCols; }
    void SetNumCols(int value) { numCols = value; }

private:
    // A grid point as one frame draws it.
    struct Vertex {
        bool present = false;
        Vector2 corner;
        Vector2 texCoord;
        Color color;
    };
    // (rows + 1) x (cols + 1), in 64 bits: the largest sizes overflow 32.
    std::int64_t GetPointCount() const { return (std::int64_t(numRows) + 1) * (std::int64_t(numCols) + 1); }
    // The child index of the point at row r, column c.
    std::int64_t GridIndex(std::int64_t r, std::int64_t c) const { return r * (std::int64_t(numCols) + 1) + c; }
    void PrepareVertices(const RenderContext& context);
    void DrawCells(ManagedTexture* drawn, int combineMode);

    TexturePath texture;
    int numCols = 2;
    int numRows = 2;
    // Reused from frame to frame.
    std::vector<Vertex> vertices;
};

template <>
inline constexpr const char* RegisteredClassName<DistortionMesh> = "Zobrel::DistortionMesh";

} // namespace Zobrel
