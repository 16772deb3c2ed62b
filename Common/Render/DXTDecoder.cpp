/*
 * Decodes DXT blocks. Each format's DecodeBlock builds the block's colour palette with
 * DecodeColorBlock, and DXT3 and DXT5 add per-pixel alpha; each pixel then picks its palette entry
 * by its index bits. GetPixelFromDXTImageHelper checks the image size and the coordinate, finds
 * the pixel's block in row-major block order, and decodes that whole block to return one pixel.
 */
#include "Common/Render/DXTDecoder.h"

#include "Common/Core/Fatal.h"
#include "Common/Render/ImageReading.h"

namespace Zobrel {

using Detail::ReadUint16LE;
using Detail::ReadUint32LE;

namespace {

    // The opaque colour (w0 * c0 + w1 * c1) / divisor, channel by channel.
    Color Mix(Color c0, Color c1, int w0, int w1, int divisor)
    {
        // Integer division truncates: weights 2 and 1 over 3, with red 255 and 0, give 510 / 3 =
        // 170.
        auto channel = [&](int c0Channel, int c1Channel) {
            return std::uint32_t((w0 * c0Channel + w1 * c1Channel) / divisor);
        };
        return Color(0xFF000000u | channel(c0.GetR(), c1.GetR()) << 16 | channel(c0.GetG(), c1.GetG()) << 8
            | channel(c0.GetB(), c1.GetB()));
    }

    Color WithAlpha(Color color, std::uint8_t alpha)
    {
        // Keeps the colour's low 24 bits and puts the alpha in the top byte.
        return Color((color.value & 0x00FFFFFFu) | std::uint32_t(alpha) << 24);
    }

    template <DXTType Type>
    void CheckedBlockDecode(int x, int y, const std::uint8_t* data, int width, int height, Color pixels[16])
    {
        if (width % 4 != 0 || height % 4 != 0)
            PanicError(__FILE__, __LINE__,
                "GetPixelFromDXTImageHelper(): DXT image width and height must be divisible by 4");
        if (x < 0 || y < 0 || x >= width || y >= height)
            PanicError(__FILE__, __LINE__, "GetPixelFromDXTImageHelper(): Pixel coordinate out of image bounds");
        // Blocks run row by row, width / 4 to a row: in a 16-wide image, pixel (9, 6) is in block
        // 4 * 1 + 2 = 6, which starts at byte 48 for DXT1.
        const int block = (width / 4) * (y / 4) + x / 4;
        DXTDecoder::DecodeBlock<Type>(data + block * DXTDecoder::GetBlockSize(Type), pixels);
    }

} // namespace

void DXTDecoder::DecodeColorBlock(const std::uint8_t* block, bool dxt1Rule, Color colors[4])
{
    const std::uint16_t packed0 = ReadUint16LE(block);
    const std::uint16_t packed1 = ReadUint16LE(block + 2);
    const Color c0 = colors[0] = Detail::ColorFromR5G6B5(packed0);
    const Color c1 = colors[1] = Detail::ColorFromR5G6B5(packed1);
    // The test is on the packed 16-bit values, so equal ends also choose the three-colour form.
    if (dxt1Rule && packed1 >= packed0) {
        colors[2] = Mix(c0, c1, 1, 1, 2);
        colors[3] = Color(0u);
        return;
    }
    colors[2] = Mix(c0, c1, 2, 1, 3);
    colors[3] = Mix(c0, c1, 1, 2, 3);
}

void DXTDecoder::DecodeDXT5AlphaPalette(std::uint8_t alpha0, std::uint8_t alpha1, std::uint8_t palette[8])
{
    const int a0 = alpha0, a1 = alpha1;
    palette[0] = alpha0;
    palette[1] = alpha1;
    // Eight-value form: six steps between the ends, rounded to nearest; ends 255 and 0 give (6 *
    // 255 + 3) / 7 = 219 as the first step.
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i)
            palette[i + 1] = std::uint8_t(((7 - i) * a0 + i * a1 + 3) / 7);
        return;
    }
    for (int i = 1; i <= 4; ++i)
        palette[i + 1] = std::uint8_t(((5 - i) * a0 + i * a1 + 2) / 5);
    // The six-value form keeps four steps and adds fixed 0 and 255.
    palette[6] = 0;
    palette[7] = 255;
}

template <>
void DXTDecoder::DecodeBlock<DXTType::DXT1>(const std::uint8_t* block, Color pixels[16])
{
    Color colors[4];
    DecodeColorBlock(block, true, colors);
    // Two index bits per pixel, with pixel 0 in the lowest bits.
    const std::uint32_t indices = ReadUint32LE(block + 4);
    for (int i = 0; i < PIXELS_PER_BLOCK; ++i)
        pixels[i] = colors[(indices >> (2 * i)) & 3];
}

template <>
void DXTDecoder::DecodeBlock<DXTType::DXT3>(const std::uint8_t* block, Color pixels[16])
{
    Color colors[4];
    // The first 8 bytes hold alpha; the colour block follows and is always read in its four-colour
    // form.
    DecodeColorBlock(block + 8, false, colors);
    const std::uint32_t indices = ReadUint32LE(block + 12);
    for (int i = 0; i < PIXELS_PER_BLOCK; ++i) {
        const int row = i / 4, column = i % 4;
        const int alpha = (ReadUint16LE(block + 2 * row) >> (4 * column)) & 0xF;
        // Four alpha bits per pixel and one 16-bit word per row; multiplying by 17 maps 15 to 255.
        pixels[i] = WithAlpha(colors[(indices >> (2 * i)) & 3], std::uint8_t(alpha * 17));
    }
}

template <>
void DXTDecoder::DecodeBlock<DXTType::DXT5>(const std::uint8_t* block, Color pixels[16])
{
    std::uint8_t alphas[8];
    DecodeDXT5AlphaPalette(block[0], block[1], alphas);
    std::uint64_t alphaIndices = 0;
    // Bytes 2 to 7 form 48 bits of 3-bit alpha indices, with the first byte lowest.
    for (int i = 0; i < 6; ++i)
        alphaIndices |= std::uint64_t(block[2 + i]) << (8 * i);
    Color colors[4];
    DecodeColorBlock(block + 8, false, colors);
    const std::uint32_t indices = ReadUint32LE(block + 12);
    for (int i = 0; i < PIXELS_PER_BLOCK; ++i)
        pixels[i] = WithAlpha(colors[(indices >> (2 * i)) & 3], alphas[(alphaIndices >> (3 * i)) & 7]);
}

template <DXTType Type>
Color GetPixelFromDXTImageHelper(int x, int y, const std::uint8_t* data, int width, int height)
{
    Color pixels[DXTDecoder::PIXELS_PER_BLOCK];
    CheckedBlockDecode<Type>(x, y, data, width, height, pixels);
    return pixels[(y % 4) * 4 + x % 4];
}

// Explicit instantiations let other files call the template whose body lives only here.
template Color GetPixelFromDXTImageHelper<DXTType::DXT1>(int, int, const std::uint8_t*, int, int);
template Color GetPixelFromDXTImageHelper<DXTType::DXT3>(int, int, const std::uint8_t*, int, int);
template Color GetPixelFromDXTImageHelper<DXTType::DXT5>(int, int, const std::uint8_t*, int, int);

} // namespace Zobrel
