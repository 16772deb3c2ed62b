#pragma once

#include "Common/Core/Color.h"
#include "Common/Render/TextureFormat.h"

namespace Zobrel {

class RenderSystem;

// Everything drawn with an image draws a texture. The width and height are
// those of the image; the texture width and height those of the stored
// texture, which formats and devices may raise (block multiples, powers of
// two). Scale is texture pixels per unit of drawn size.
class Texture {
public:
    Texture() = default;
    // A texture still bound for drawing when it goes (a movie's frame that a
    // script deletes later in the frame) tells the render system first.
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Bytes the stored texture takes.
    virtual int GetMemorySize() const;
    // The platform's texture object.
    virtual void* GetSystemHandle() = 0;
    // Textures without readable pixels answer opaque white, so that alpha
    // hit tests on them always hit.
    virtual Color GetPixel(int x, int y) const;
    // Whether GetPixel answers the image's pixels.
    virtual bool HasPixelAccess() const { return false; }

    float GetScaleX() const { return scaleX_; }
    float GetScaleY() const { return scaleY_; }
    void SetScale(float x, float y)
    {
        scaleX_ = x;
        scaleY_ = y;
    }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetTextureWidth() const { return textureWidth_; }
    int GetTextureHeight() const { return textureHeight_; }
    TextureFormat GetFormat() const { return format_; }

    // Kept by the render system while it has the texture bound.
    void SetBoundBy(RenderSystem* render) { boundBy_ = render; }

protected:
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    int width_ = 0;
    int height_ = 0;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    TextureFormat format_ = TEXTURE_FORMAT_A8R8G8B8;

private:
    RenderSystem* boundBy_ = nullptr;
};

} // namespace Zobrel
