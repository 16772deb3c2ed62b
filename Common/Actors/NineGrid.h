#pragma once

#include "Common/Actors/TexturePath.h"
#include "Common/Scene/Graphic.h"

#include <array>
#include <string>

namespace Zobrel {

// A texture drawn in nine cells so that its borders keep their pixel size
// while the edges and the centre stretch: one small picture serves frames of
// any size. The offsets are the border widths as fractions of the texture.
class NineGrid : public AnimableClass<NineGrid, Graphic> {
public:
    // A rectangle of local space and the picture's rectangle drawn into it.
    struct Cell {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
    };
    using Cells = std::array<Cell, 9>;

    NineGrid();
    ~NineGrid() override;

    static void RegisterProperties();

    void LoadResources() override;
    void UnloadResources() override;
    bool HitTestInContext(const RenderContext& context, const Vector2& point) override;
    void RenderInContext(const RenderContext& context) override;
    void OnBasePathChanged() override;
    bool IsResourceMissing() const override { return texture.IsMissing(); }
    Vector2 GetDefaultSize() override;

    // Corners, centre, top, bottom, left and right edge, in drawing order.
    Cells BuildCells() const;

    std::string GetTexturePath() const { return texture.GetPath(); }
    void SetTexturePath(std::string path) { texture.SetPath(*this, path); }
    float GetLeftOffset() const { return leftOffset; }
    void SetLeftOffset(float value) { leftOffset = value; }
    float GetTopOffset() const { return topOffset; }
    void SetTopOffset(float value) { topOffset = value; }
    float GetRightOffset() const { return rightOffset; }
    void SetRightOffset(float value) { rightOffset = value; }
    float GetBottomOffset() const { return bottomOffset; }
    void SetBottomOffset(float value) { bottomOffset = value; }

private:
    bool CellHits(const Cell& cell, const Vector2& local, const Texture& sampled, Color contextColor) const;

    float leftOffset = 0.0f;
    float topOffset = 0.0f;
    float rightOffset = 0.0f;
    float bottomOffset = 0.0f;
    TexturePath texture;
};

template <>
inline constexpr const char* RegisteredClassName<NineGrid> = "Zobrel::NineGrid";

} // namespace Zobrel
