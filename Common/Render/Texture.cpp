/*
 * Texture's out-of-line defaults: unbinding on destruction, stored size in bytes and opaque white
 * pixels.
 */
#include "Common/Render/Texture.h"

#include "Common/Render/RenderSystem.h"

namespace Zobrel {

Texture::~Texture()
{
    if (boundBy_)
        boundBy_->ForgetTexture(this);
}

int Texture::GetMemorySize() const
{
    // Example: 256 x 256 PVRTC4 gives 256*256*4/8 = 32768 bytes.
    return textureWidth_ * textureHeight_ * GetTextureFormatBits(format_) / 8;
}

Color Texture::GetPixel(int, int) const
{
    return Color(0xFFFFFFFFu);
}

} // namespace Zobrel
