/*
 * Gives bits per pixel for each format and the two range tests for block formats.
 */
#include "Common/Render/TextureFormat.h"

namespace Zobrel {

int GetTextureFormatBits(TextureFormat format)
{
    switch (format) {
    case TEXTURE_FORMAT_A8R8G8B8:
        return 32;
    case TEXTURE_FORMAT_R8G8B8:
        return 24;
    case TEXTURE_FORMAT_A4R4G4B4:
    case TEXTURE_FORMAT_R5G6B5:
    case TEXTURE_FORMAT_TILED16:
        return 16;
    case TEXTURE_FORMAT_DXT3:
    case TEXTURE_FORMAT_DXT5:
        return 8;
    case TEXTURE_FORMAT_DXT1:
    case TEXTURE_FORMAT_PVRTC4:
    case TEXTURE_FORMAT_PVRTC4_ALPHA:
        return 4;
    case TEXTURE_FORMAT_PVRTC2:
    case TEXTURE_FORMAT_PVRTC2_ALPHA:
        return 2;
    }
    return 0;
}

bool IsDXTFormat(TextureFormat format)
{
    // Relies on the enum order: DXT1 to DXT5 are codes 5 to 7 and PVRTC2 to PVRTC4_ALPHA are codes
    // 8 to 11, so inserting a code between them changes these answers.
    return format >= TEXTURE_FORMAT_DXT1 && format <= TEXTURE_FORMAT_DXT5;
}

bool IsPVRTCFormat(TextureFormat format)
{
    return format >= TEXTURE_FORMAT_PVRTC2 && format <= TEXTURE_FORMAT_PVRTC4_ALPHA;
}

} // namespace Zobrel
