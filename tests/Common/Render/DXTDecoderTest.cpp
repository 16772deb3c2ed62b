/*
 * Checks DXT block decoding on hand-built blocks whose bytes are laid out little-endian by Le16
 * and Le32. DecodeColorBlock turns the two RGB565 endpoints into a four-entry palette, and its
 * flag chooses whether DXT1's three-colour rule applies. DecodeDXT5AlphaPalette builds the eight
 * alpha levels, and DecodeBlock combines the palettes with the per-pixel indices into 16 colours.
 * GetPixelFromDXTImageHelper finds the block holding a pixel after checking sizes and bounds.
 * Colours compare as 32-bit values with alpha in the top byte, then red, green and blue.
 */
#include "Common/Render/DXTDecoder.h"

#include "tests/Common/Render/ImageFiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zobrel;
using RenderTest::Le16;
using RenderTest::Le32;
using RenderTest::Literal;

namespace {

// The pointer is valid only while the string lives. Passing a temporary, as in
// Bytes(ColorBlock(...)), works because the temporary lasts until the end of the full call.
const std::uint8_t* Bytes(const std::string& s)
{
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

// One eight-byte colour block: endpoint c0, endpoint c1, then 32 bits of two-bit indices, with the
// lowest bits for pixel 0.
std::string ColorBlock(std::uint16_t c0, std::uint16_t c1, std::uint32_t indices)
{
    return Le16(c0) + Le16(c1) + Le32(indices);
}

// Index i for pixel i, cycling through the four colours.
constexpr std::uint32_t INDICES_CYCLING = 0xE4E4E4E4u;

} // namespace

TEST(DXTDecoder, ColorBlockExpandsEndpointsByRepeatingTopBits)
{
    Color colors[4];
    // Pure red 5 bits 16, green 6 bits 32, blue 5 bits 8.
    DXTDecoder::DecodeColorBlock(Bytes(ColorBlock(16 << 11 | 32 << 5 | 8, 0, 0)), false, colors);
    // Each field widens by repeating its top bits. Red 16 gives 16 << 3 | 16 >> 2 = 0x84, green 32
    // gives 32 << 2 | 32 >> 4 = 0x82, and blue 8 gives 8 << 3 | 8 >> 2 = 0x42.
    EXPECT_EQ(colors[0].value, 0xFF848242u);
}

TEST(DXTDecoder, DXT1ThreeColourModeWhenSecondEndpointIsNotBelowFirst)
{
    Color colors[4];
    // With c0 = 0 not above c1 = 65535, the DXT1 rule gives three colours. Colour 2 is the
    // midpoint, (0 + 255) / 2 = 127 = 0x7F per channel, and colour 3 is transparent black, 0.
    DXTDecoder::DecodeColorBlock(Bytes(ColorBlock(0, 65535, 0)), true, colors);
    EXPECT_EQ(colors[0].value, 0xFF000000u);
    EXPECT_EQ(colors[1].value, 0xFFFFFFFFu);
    EXPECT_EQ(colors[2].value, 0xFF7F7F7Fu);
    EXPECT_EQ(colors[3].value, 0u);

    // Equal endpoints count as "not below".
    DXTDecoder::DecodeColorBlock(Bytes(ColorBlock(0x1234, 0x1234, 0)), true, colors);
    EXPECT_EQ(colors[3].value, 0u);
}

TEST(DXTDecoder, FourColourModeInterpolatesThirds)
{
    Color colors[4];
    for (bool dxt1Rule : { true, false }) {
        // With c0 above c1 the palette adds the two thirds: (2 * 255 + 0) / 3 = 170 = 0xAA and
        // (255 + 2 * 0) / 3 = 85 = 0x55.
        DXTDecoder::DecodeColorBlock(Bytes(ColorBlock(65535, 0, 0)), dxt1Rule, colors);
        EXPECT_EQ(colors[0].value, 0xFFFFFFFFu);
        EXPECT_EQ(colors[1].value, 0xFF000000u);
        EXPECT_EQ(colors[2].value, 0xFFAAAAAAu);
        EXPECT_EQ(colors[3].value, 0xFF555555u);
    }
    // Without the DXT1 rule even c1 >= c0 gives four opaque colours.
    DXTDecoder::DecodeColorBlock(Bytes(ColorBlock(0, 65535, 0)), false, colors);
    // Now c0 is black, so colour 2 is one third of the way to white (0x55) and colour 3 is two
    // thirds (0xAA).
    EXPECT_EQ(colors[2].value, 0xFF555555u);
    EXPECT_EQ(colors[3].value, 0xFFAAAAAAu);
}

TEST(DXTDecoder, DXT5AlphaPalettes)
{
    std::uint8_t palette[8];
    // When the first alpha is above the second, entries 2 to 7 step from the first toward the
    // second in sevenths. The expected values match rounding: 255 * 6 / 7 = 218.6 gives 219, and
    // 255 / 7 = 36.4 gives 36.
    DXTDecoder::DecodeDXT5AlphaPalette(255, 0, palette);
    const std::uint8_t eight[8] = { 255, 0, 219, 182, 146, 109, 73, 36 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(palette[i], eight[i]) << i;

    // Otherwise only entries 2 to 5 interpolate, in fifths (51 per step from 0 to 255), and
    // entries 6 and 7 are fixed at 0 and 255.
    DXTDecoder::DecodeDXT5AlphaPalette(0, 255, palette);
    const std::uint8_t six[8] = { 0, 255, 51, 102, 153, 204, 0, 255 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(palette[i], six[i]) << i;

    // Equal ends use the six-entry palette too.
    DXTDecoder::DecodeDXT5AlphaPalette(100, 100, palette);
    EXPECT_EQ(palette[2], 100);
    EXPECT_EQ(palette[6], 0);
    EXPECT_EQ(palette[7], 255);
}

TEST(DXTDecoder, DXT1BlockPicksTwoBitIndicesPerPixel)
{
    Color pixels[16];
    // INDICES_CYCLING's byte 0xE4 is 11 10 01 00 in binary. Read from the low end it gives indices
    // 0, 1, 2, 3, so pixel i takes palette entry i % 4.
    DXTDecoder::DecodeBlock<DXTType::DXT1>(Bytes(ColorBlock(0, 65535, INDICES_CYCLING)), pixels);
    const std::uint32_t expected[4] = { 0xFF000000u, 0xFFFFFFFFu, 0xFF7F7F7Fu, 0u };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pixels[i].value, expected[i % 4]) << i;
}

// Each pixel has a four-bit alpha n widened to n * 17, so nibble 8 gives 136 and nibble 15 gives
// 255. Le16(0x3210) stores 0x10 then 0x32, which puts nibbles 0 to 3 in pixel order.
TEST(DXTDecoder, DXT3AlphaNibblesPerRow)
{
    // Row r, column c holds nibble (4 * r + c) of the 64 alpha bits.
    std::string alpha = Le16(0x3210) + Le16(0x7654) + Le16(0xBA98) + Le16(0xFEDC);
    Color pixels[16];
    // c1 >= c0 must not switch DXT3 to three colours.
    DXTDecoder::DecodeBlock<DXTType::DXT3>(Bytes(alpha + ColorBlock(0, 65535, 0xFFFFFFFFu)), pixels);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(pixels[i].value >> 24, std::uint32_t(i * 17)) << i;
        EXPECT_EQ(pixels[i].value & 0xFFFFFF, 0xAAAAAAu) << i;
    }
    EXPECT_EQ(pixels[15].value >> 24, 255u);
    EXPECT_EQ(pixels[8].value >> 24, 136u);
}

TEST(DXTDecoder, DXT5ThreeBitAlphaIndicesSpanTheBlock)
{
    // Pixel i uses alpha index i % 8, packed 3 bits each across 48 bits.
    std::uint64_t packed = 0;
    // Bits 3 * i to 3 * i + 2 hold pixel i's index. The six bytes after the two alpha endpoints
    // carry these 48 bits, low byte first.
    for (int i = 0; i < 16; ++i)
        packed |= std::uint64_t(i % 8) << (3 * i);
    std::string block = { char(255), char(0) };
    for (int i = 0; i < 6; ++i)
        block.push_back(char((packed >> (8 * i)) & 0xFF));
    // Both colour endpoints are white and every index is 0, so the low 24 bits are always 0xFFFFFF
    // and only alpha varies.
    block += ColorBlock(65535, 65535, 0);
    Color pixels[16];
    DXTDecoder::DecodeBlock<DXTType::DXT5>(Bytes(block), pixels);
    const std::uint32_t alphas[8] = { 255, 0, 219, 182, 146, 109, 73, 36 };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pixels[i].value, alphas[i % 8] << 24 | 0xFFFFFFu) << i;
}

// Blocks are stored row by row, so pixel (x, y) of this 8-wide image lies in block (y / 4) * 2 + x
// / 4, at local pixel (y % 4) * 4 + x % 4. For (5, 9) that is block 5, local pixel 5, so c0 = 6,
// whose blue widens to 6 << 3 | 6 >> 2 = 0x31. (4, 9) is local pixel 4, which picks black c1.
TEST(DXTDecoder, ImageHelperAddressesBlocksRowByRow)
{
    // An 8 x 12 DXT1 image has 2 x 3 blocks. Block b has blue c0 = b + 1 and
    // black c1; only pixel 5 of each block picks c0.
    std::string image;
    for (int block = 0; block < 6; ++block)
        image += ColorBlock(std::uint16_t(block + 1), 0, 0x55555555u & ~(3u << 10));
    const std::uint8_t* data = Bytes(image);
    EXPECT_EQ(GetPixelFromDXTImageHelper<DXTType::DXT1>(5, 9, data, 8, 12).value, 0xFF000031u);
    EXPECT_EQ(GetPixelFromDXTImageHelper<DXTType::DXT1>(4, 9, data, 8, 12).value, 0xFF000000u);
    EXPECT_EQ(GetPixelFromDXTImageHelper<DXTType::DXT1>(5, 5, data, 8, 12).value, 0xFF000021u);
    EXPECT_EQ(GetPixelFromDXTImageHelper<DXTType::DXT1>(1, 1, data, 8, 12).value, 0xFF000008u);
}

TEST(DXTDecoderDeathTest, ImageHelperRefusesBadSizesAndCoordinates)
{
    std::string image(64, '\0');
    const std::uint8_t* data = Bytes(image);
    // Width 6 fails the divisible-by-4 check. Below, x = 8 equals the width and y = -1 is
    // negative, so both are out of bounds.
    EXPECT_EXIT(GetPixelFromDXTImageHelper<DXTType::DXT5>(0, 0, data, 6, 4), testing::ExitedWithCode(1),
        Literal("GetPixelFromDXTImageHelper(): DXT image width and height must be divisible by 4"));
    EXPECT_EXIT(GetPixelFromDXTImageHelper<DXTType::DXT1>(8, 0, data, 8, 4), testing::ExitedWithCode(1),
        Literal("GetPixelFromDXTImageHelper(): Pixel coordinate out of image bounds"));
    EXPECT_EXIT(GetPixelFromDXTImageHelper<DXTType::DXT3>(0, -1, data, 8, 4), testing::ExitedWithCode(1),
        Literal("GetPixelFromDXTImageHelper(): Pixel coordinate out of image bounds"));
}
