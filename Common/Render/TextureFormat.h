#pragma once

namespace Zobrel {

// Pixel formats of textures. The codes are stored as plain ints, so any int
// may turn up; codes not listed here have 0 bits per pixel.
enum TextureFormat : int {
    TEXTURE_FORMAT_A8R8G8B8 = 0, // 32-bit words 0xAARRGGBB: bytes blue, green, red, alpha
    TEXTURE_FORMAT_A4R4G4B4 = 1, // 16-bit words, alpha in the top 4 bits
    TEXTURE_FORMAT_R8G8B8 = 2, // bytes blue, green, red
    TEXTURE_FORMAT_R5G6B5 = 3, // 16-bit words, red in the top 5 bits
    TEXTURE_FORMAT_TILED16 = 4, // no reader produces it
    TEXTURE_FORMAT_DXT1 = 5,
    TEXTURE_FORMAT_DXT3 = 6,
    TEXTURE_FORMAT_DXT5 = 7,
    TEXTURE_FORMAT_PVRTC2 = 8,
    TEXTURE_FORMAT_PVRTC2_ALPHA = 9,
    TEXTURE_FORMAT_PVRTC4 = 10,
    TEXTURE_FORMAT_PVRTC4_ALPHA = 11,
};

// Bits per pixel; 0 for unknown codes.
int GetTextureFormatBits(TextureFormat format);

// Formats stored in 4 x 4 blocks, whose stored sizes are multiples of 4.
bool IsDXTFormat(TextureFormat format);
bool IsPVRTCFormat(TextureFormat format);

} // namespace Zobrel
