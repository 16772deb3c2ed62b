#pragma once

#include "Common/Actors/TexturePath.h"
#include "Common/Scene/Graphic.h"

#include <string>

namespace Zobrel {

// The basic textured actor: one texture, or a window of it, stretched over
// its size. Hit tests look at the alpha of the texel under the point.
class Image : public AnimableClass<Image, Graphic> {
public:
    // The smallest texel alpha that counts as a hit, for images and
    // nine-grids alike; scripts change it.
    static int hitTestAlphaThreshold;

    Image();
    ~Image() override;

    static void RegisterProperties();

    void LoadResources() override;
    void UnloadResources() override;
    bool HitTestInContext(const RenderContext& context, const Vector2& point) override;
    void RenderInContext(const RenderContext& context) override;
    void OnBasePathChanged() override;
    bool IsResourceMissing() const override { return texture.IsMissing(); }
    bool QueryEditorHint() const override { return false; }
    Vector2 GetDefaultSize() override;
    Texture* GetTexture() override { return texture.GetLoaded(); }
    Vector2& MapTexCoord(Vector2& out, const Vector2& in) override;

    std::string GetTexturePath() const { return texture.GetPath(); }
    void SetTexturePath(std::string path) { texture.SetPath(*this, path); }
    Vector2 GetTexCoordForMins() const { return texCoordForMins; }
    void SetTexCoordForMins(Vector2 value) { texCoordForMins = value; }
    Vector2 GetTexCoordForMaxs() const { return texCoordForMaxs; }
    void SetTexCoordForMaxs(Vector2 value) { texCoordForMaxs = value; }
    const TextureAtlasEntry& GetAtlasEntry() const { return texture.GetAtlasEntry(); }

    // The colour under a point in root-scene coordinates: opaque black
    // while the image is hidden, 0 for an image without area.
    Color GetPixel(const Vector2& point);

private:
    // The texel at a local point of the (unmirrored) rectangle of size w x h.
    Color SampleTexel(const Texture& sampled, const Vector2& local, float w, float h) const;

    TexturePath texture;
    Vector2 texCoordForMins { 0.0f, 0.0f };
    Vector2 texCoordForMaxs { 1.0f, 1.0f };
};

template <>
inline constexpr const char* RegisteredClassName<Image> = "Zobrel::Image";

} // namespace Zobrel
