#pragma once

#include "Common/Core/Color.h"

#include <cstdint>

namespace Zobrel {

enum class DXTType { DXT1, DXT3, DXT5 };

// Decodes single 4 x 4 blocks of DXT images, so that textures keeping a CPU
// copy can answer the colour of any pixel. Blocks are little-endian; pixel i
// of a block is row * 4 + column.
class DXTDecoder {
public:
    static constexpr int PIXELS_PER_BLOCK = 16;

    // The four colours of an 8-byte colour block. With the DXT1 rule a block
    // whose second colour is not below the first has three colours and
    // transparent black.
    static void DecodeColorBlock(const std::uint8_t* block, bool dxt1Rule, Color colors[4]);

    // The eight alpha values a DXT5 block interpolates from its two ends.
    static void DecodeDXT5AlphaPalette(std::uint8_t alpha0, std::uint8_t alpha1, std::uint8_t palette[8]);

    static int GetBlockSize(DXTType type) { return type == DXTType::DXT1 ? 8 : 16; }

    template <DXTType Type>
    static void DecodeBlock(const std::uint8_t* block, Color pixels[PIXELS_PER_BLOCK]);
};

// The colour of pixel (x, y) of a DXT image whose sides are multiples of 4.
// Other sizes and pixels outside the image are fatal.
template <DXTType Type>
Color GetPixelFromDXTImageHelper(int x, int y, const std::uint8_t* data, int width, int height);

} // namespace Zobrel
