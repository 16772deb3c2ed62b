#include "Common/Render/Texture.h"

namespace Zobrel {

int Texture::GetMemorySize() const
{
    return textureWidth_ * textureHeight_ * GetTextureFormatBits(format_) / 8;
}

Color Texture::GetPixel(int, int) const
{
    return Color(0xFFFFFFFFu);
}

} // namespace Zobrel
