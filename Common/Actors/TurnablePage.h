#pragma once

#include "Common/Actors/ConeOrientation.h"
#include "Common/Actors/Image.h"
#include "Common/Core/Vector3.h"

#include <string>
#include <vector>

namespace Zobrel {

// An image that curls like a book page being turned. Its rectangle is a grid
// of Quality x Quality cells whose vertices are bent around a cone with its
// apex on the starting edge; the front shows the image's texture, the back a
// texture of its own, and a soft shadow falls under the curl.
class TurnablePage : public AnimableClass<TurnablePage, Image> {
public:
    static constexpr int MIN_QUALITY = 1;
    // 15 x 15 cells give the longest strip the renderer takes.
    static constexpr int MAX_QUALITY = 15;

    TurnablePage();
    ~TurnablePage() override;

    static void RegisterProperties();

    void LoadResources() override;
    void UnloadResources() override;
    void RenderInContext(const RenderContext& context) override;
    void OnBasePathChanged() override;
    bool IsResourceMissing() const override;
    virtual Texture* GetBackTexture() { return backTexture.GetLoaded(); }

    std::string GetBackTexturePath() const { return backTexture.GetPath(); }
    void SetBackTexturePath(std::string path) { backTexture.SetPath(*this, path); }
    const TextureAtlasEntry& GetBackAtlasEntry() const { return backTexture.GetAtlasEntry(); }
    int GetQuality() const { return quality; }
    void SetQuality(int value);
    ConeOrientation GetConeOrientation() const { return coneOrientation; }
    void SetConeOrientation(ConeOrientation value);
    float GetConeRotation() const;
    void SetConeRotation(float degrees);
    float GetConeAngle() const;
    void SetConeAngle(float degrees);
    float GetConeHeight() const { return coneHeight; }
    void SetConeHeight(float value);
    Vector2 GetShadowOffset() const { return shadowOffset; }
    void SetShadowOffset(Vector2 value) { shadowOffset = value; }
    float GetShadowDepth() const { return shadowDepth; }
    void SetShadowDepth(float value) { shadowDepth = value; }
    Color GetShadowColor() const { return shadowColor; }
    void SetShadowColor(Color value) { shadowColor = value; }

    // The grid as last built and bent.
    int GetVertexCount() const { return vertexCount; }
    int GetIndexCount() const { return indexCount; }
    const std::vector<unsigned short>& GetFrontIndices() const { return frontIndices; }
    const std::vector<unsigned short>& GetBackIndices() const { return backIndices; }
    const std::vector<Vector3>& GetDeformedPositions() const { return deformedPositions; }

private:
    void BuildGrid();
    void BuildStripIndices();
    // Bends every vertex around the cone for the current size.
    void DeformPage();
    Vector3 DeformVertex(const Vector2& gridPoint, float width, float height) const;
    bool IsRightOrientation() const;
    bool IsBottomOrientation() const;

    int quality = 10;
    int vertexCount = 0;
    int indexCount = 0;
    std::vector<unsigned short> frontIndices;
    std::vector<unsigned short> backIndices;
    Vector2 shadowOffset { 0.0f, 0.0f };
    float shadowDepth = 0.2f;
    float coneRotation = 0.0f;
    float coneAngle = HALF_PI;
    float coneHeight = -5.0f;
    ConeOrientation coneOrientation = CONE_ORIENTATION_TOP_LEFT;
    Color shadowColor { 0x7F000000 };
    // Vertex i is (column / Q, row / Q): its unbent place in page units and
    // its texture coordinate alike.
    std::vector<Vector2> gridPoints;
    std::vector<Vector3> deformedPositions;
    TexturePath backTexture;
};

template <>
inline constexpr const char* RegisteredClassName<TurnablePage> = "Zobrel::TurnablePage";

} // namespace Zobrel
