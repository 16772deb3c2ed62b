#include "Common/Render/DXTDecoder.h"

#include "Common/Core/Fatal.h"
#include "Common/Render/ImageReading.h"

namespace Zobrel {

using Detail::ReadUint16LE;
using Detail::ReadUint32LE;

namespace {

    struct Rgb {
        int r, g, b;
    };

    // Widens 5:6:5 by repeating the top bits, so that full scale stays 255.
    Rgb Expand565(std::uint16_t packed)
    {
        int r5 = packed >> 11, g6 = (packed >> 5) & 0x3F, b5 = packed & 0x1F;
        return { r5 << 3 | r5 >> 2, g6 << 2 | g6 >> 4, b5 << 3 | b5 >> 2 };
    }

    Color OpaqueColor(int r, int g, int b)
    {
        return Color(0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b));
    }

    Color WithAlpha(Color color, std::uint8_t alpha)
    {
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
        const int block = (width / 4) * (y / 4) + x / 4;
        DXTDecoder::DecodeBlock<Type>(data + block * DXTDecoder::GetBlockSize(Type), pixels);
    }

} // namespace

void DXTDecoder::DecodeColorBlock(const std::uint8_t* block, bool dxt1Rule, Color colors[4])
{
    const std::uint16_t packed0 = ReadUint16LE(block);
    const std::uint16_t packed1 = ReadUint16LE(block + 2);
    const Rgb c0 = Expand565(packed0);
    const Rgb c1 = Expand565(packed1);
    colors[0] = OpaqueColor(c0.r, c0.g, c0.b);
    colors[1] = OpaqueColor(c1.r, c1.g, c1.b);
    if (dxt1Rule && packed1 >= packed0) {
        colors[2] = OpaqueColor((c0.r + c1.r) >> 1, (c0.g + c1.g) >> 1, (c0.b + c1.b) >> 1);
        colors[3] = Color(0u);
        return;
    }
    colors[2] = OpaqueColor((2 * c0.r + c1.r) / 3, (2 * c0.g + c1.g) / 3, (2 * c0.b + c1.b) / 3);
    colors[3] = OpaqueColor((c0.r + 2 * c1.r) / 3, (c0.g + 2 * c1.g) / 3, (c0.b + 2 * c1.b) / 3);
}

void DXTDecoder::DecodeDXT5AlphaPalette(std::uint8_t alpha0, std::uint8_t alpha1, std::uint8_t palette[8])
{
    const int a0 = alpha0, a1 = alpha1;
    palette[0] = alpha0;
    palette[1] = alpha1;
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i)
            palette[i + 1] = std::uint8_t(((7 - i) * a0 + i * a1 + 3) / 7);
        return;
    }
    for (int i = 1; i <= 4; ++i)
        palette[i + 1] = std::uint8_t(((5 - i) * a0 + i * a1 + 2) / 5);
    palette[6] = 0;
    palette[7] = 255;
}

template <>
void DXTDecoder::DecodeBlock<DXTType::DXT1>(const std::uint8_t* block, Color pixels[16])
{
    Color colors[4];
    DecodeColorBlock(block, true, colors);
    const std::uint32_t indices = ReadUint32LE(block + 4);
    for (int i = 0; i < PixelsPerBlock; ++i)
        pixels[i] = colors[(indices >> (2 * i)) & 3];
}

template <>
void DXTDecoder::DecodeBlock<DXTType::DXT3>(const std::uint8_t* block, Color pixels[16])
{
    Color colors[4];
    DecodeColorBlock(block + 8, false, colors);
    const std::uint32_t indices = ReadUint32LE(block + 12);
    for (int i = 0; i < PixelsPerBlock; ++i) {
        const int row = i / 4, column = i % 4;
        const int alpha = (ReadUint16LE(block + 2 * row) >> (4 * column)) & 0xF;
        pixels[i] = WithAlpha(colors[(indices >> (2 * i)) & 3], std::uint8_t(alpha * 17));
    }
}

template <>
void DXTDecoder::DecodeBlock<DXTType::DXT5>(const std::uint8_t* block, Color pixels[16])
{
    std::uint8_t alphas[8];
    DecodeDXT5AlphaPalette(block[0], block[1], alphas);
    std::uint64_t alphaIndices = 0;
    for (int i = 0; i < 6; ++i)
        alphaIndices |= std::uint64_t(block[2 + i]) << (8 * i);
    Color colors[4];
    DecodeColorBlock(block + 8, false, colors);
    const std::uint32_t indices = ReadUint32LE(block + 12);
    for (int i = 0; i < PixelsPerBlock; ++i)
        pixels[i] = WithAlpha(colors[(indices >> (2 * i)) & 3], alphas[(alphaIndices >> (3 * i)) & 7]);
}

template <DXTType Type>
Color GetPixelFromDXTImageHelper(int x, int y, const std::uint8_t* data, int width, int height)
{
    Color pixels[DXTDecoder::PixelsPerBlock];
    CheckedBlockDecode<Type>(x, y, data, width, height, pixels);
    return pixels[(y % 4) * 4 + x % 4];
}

template Color GetPixelFromDXTImageHelper<DXTType::DXT1>(int, int, const std::uint8_t*, int, int);
template Color GetPixelFromDXTImageHelper<DXTType::DXT3>(int, int, const std::uint8_t*, int, int);
template Color GetPixelFromDXTImageHelper<DXTType::DXT5>(int, int, const std::uint8_t*, int, int);

} // namespace Zobrel
