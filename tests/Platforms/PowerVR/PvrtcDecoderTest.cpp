/*
 * Tests the PVRTC decoder's single-pixel function and its decoder object on hand-built data words.
 * The cases cover 4-bit blending (standard, punch-through and translucent), the 2-bit direct and
 * interpolated modes, and interpolation between neighbouring words in Morton order with and
 * without wrapping. They also cover padded small levels, non-square word grids, and whether
 * DecodeImage matches GetPixel.
 */
#include "Platforms/PowerVR/PvrtcDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Zobrel::PowerVR::DecodePvrtcPixel;
using Zobrel::PowerVR::PvrtcDecoder;

namespace {

// Parses hex digits in pairs; a space steps at back by one, so the next pair starts just after it:
// "ab cd" reads at 0, then at 1 + 2 = 3. A final lone digit is dropped, and the whole string is
// parsed repeat times, end to end.
std::vector<std::uint8_t> FromHex(const std::string& hex, int repeat = 1)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < repeat; ++i)
        for (size_t at = 0; at + 1 < hex.size(); at += 2) {
            if (hex[at] == ' ')
                --at;
            else
                bytes.push_back(std::uint8_t(std::stoi(hex.substr(at, 2), nullptr, 16)));
        }
    return bytes;
}

// Packs 8-bit channels with alpha in the top byte; an input above 255 would spill into the
// neighbouring channel.
std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// Decodes one pixel of an 8 x 8 image in the 4-bit mode.
std::uint32_t Pixel4(const std::vector<std::uint8_t>& data, int x, int y, bool wrap = false)
{
    return DecodePvrtcPixel(data.data(), x, y, false, 8, 8, wrap);
}

// Returns the red channel of one pixel of a 16 x 8 image in the 2-bit mode, without wrapping.
int Red2(const std::vector<std::uint8_t>& data, int x, int y)
{
    return (DecodePvrtcPixel(data.data(), x, y, true, 16, 8, false) >> 16) & 0xFF;
}

// A white, B black: red falls from 255 by 255 / 8 per unit of weight.
int RedForWeight(int weight)
{
    // Integer division rounds down: weight 4 gives 255 * 4 / 8 = 127, and weight 2 gives 191.
    return 255 * (8 - weight) / 8;
}

} // namespace

TEST(PvrtcDecoder, FourBitStandardWeightsBlendTheTwoColours)
{
    // Four copies of one word cover the 8 x 8 image, so the expected row repeats every 4 pixels
    // across and is the same in every row.
    auto data = FromHex("e4e4e4e400fc1f80", 4);
    const std::uint32_t row[4] = { Argb(255, 255, 0, 0), Argb(255, 159, 0, 95), Argb(255, 95, 0, 159),
        Argb(255, 0, 0, 255) };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(Pixel4(data, x, y), row[x % 4]) << x << "," << y;
}

TEST(PvrtcDecoder, FourBitInterpolatesBetweenWordsInMortonOrder)
{
    auto data = FromHex("00000000feff0080 00000000e0830080 0000000000fc0080 0000000000800080");
    struct Case {
        int x, y;
        bool wrap;
        std::uint32_t expected;
    } cases[] = {
        { 2, 2, false, Argb(255, 255, 255, 255) },
        { 6, 2, false, Argb(255, 255, 0, 0) },
        { 2, 6, false, Argb(255, 0, 255, 0) },
        { 6, 6, false, Argb(255, 0, 0, 0) },
        { 4, 2, false, Argb(255, 255, 127, 127) },
        { 3, 3, false, Argb(255, 191, 191, 143) },
        { 5, 5, false, Argb(255, 63, 63, 15) },
        { 4, 4, false, Argb(255, 127, 127, 63) },
        { 0, 0, true, Argb(255, 127, 127, 63) },
        { 0, 0, false, Argb(255, 255, 255, 255) },
        { 7, 7, true, Argb(255, 63, 63, 15) },
        { 7, 7, false, Argb(255, 0, 0, 0) },
    };
    // With wrap, pixel (0, 0) blends in the far side and matches (4, 4), and (7, 7) matches (5,
    // 5). Without wrap, the edge pixels keep the colour of the nearest word.
    for (const Case& c : cases)
        EXPECT_EQ(Pixel4(data, c.x, c.y, c.wrap), c.expected) << c.x << "," << c.y << " wrap " << c.wrap;
}

TEST(PvrtcDecoder, FourBitPunchThroughClearsAlpha)
{
    auto data = FromHex("e4e4e4e4ffff0080", 4);
    EXPECT_EQ(Pixel4(data, 0, 1), Argb(255, 255, 255, 255));
    EXPECT_EQ(Pixel4(data, 1, 1), Argb(255, 127, 127, 127));
    // In this row only x = 2 loses its alpha.
    EXPECT_EQ(Pixel4(data, 2, 1), Argb(0, 127, 127, 127));
    EXPECT_EQ(Pixel4(data, 3, 1), Argb(255, 0, 0, 0));
}

TEST(PvrtcDecoder, FourBitTranslucentColoursWidenAlphaAndChannels)
{
    auto data = FromHex("e4e4e4e4007f0f00", 4);
    EXPECT_EQ(Pixel4(data, 0, 5), Argb(238, 255, 0, 0));
    EXPECT_EQ(Pixel4(data, 1, 5), Argb(148, 159, 0, 95));
    EXPECT_EQ(Pixel4(data, 2, 5), Argb(89, 95, 0, 159));
    EXPECT_EQ(Pixel4(data, 3, 5), Argb(0, 0, 0, 255));
}

TEST(PvrtcDecoder, TwoBitDirectModeSelectsOneColourPerPixel)
{
    auto data = FromHex("aaaaaaaafeff0080", 4);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(Red2(data, x, 0), x % 2 ? 0 : 255) << x;
    // Alpha stays opaque in the direct 2-bit mode.
    EXPECT_EQ(DecodePvrtcPixel(data.data(), 0, 0, true, 16, 8, false) >> 24, 255u);
}

TEST(PvrtcDecoder, TwoBitInterpolatedModeAveragesFourNeighbours)
{
    auto data = FromHex("0c000000ffff0080", 4);
    const int row0[8] = { 0, 2, 8, 2, 0, 0, 0, 0 };
    const int row1[8] = { 0, 0, 2, 0, 0, 0, 0, 0 };
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(Red2(data, x, 0), RedForWeight(row0[x])) << x;
        EXPECT_EQ(Red2(data, x, 1), RedForWeight(row1[x])) << x;
        EXPECT_EQ(Red2(data, x, 2), 255) << x;
    }
}

TEST(PvrtcDecoder, TwoBitInterpolatedModeHorizontalAndVertical)
{
    auto horizontal = FromHex("0d000000ffff0080", 4);
    const int row0[8] = { 0, 4, 8, 4, 0, 0, 0, 0 };
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(Red2(horizontal, x, 0), RedForWeight(row0[x])) << x;
        EXPECT_EQ(Red2(horizontal, x, 1), 255) << x;
    }

    auto vertical = FromHex("0d001000ffff0080", 4);
    const int column2[4] = { 8, 4, 0, 4 };
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(Red2(vertical, 2, y), RedForWeight(column2[y])) << y;
}

TEST(PvrtcDecoder, LevelsBelowTwoByTwoWordsReadTheirPaddedWords)
{
    // A 4 x 4 level is stored as the 8 x 8 of the second vector; its pixels
    // are the top-left ones of that padded image.
    auto data = FromHex("00000000feff0080 00000000e0830080 0000000000fc0080 0000000000800080");
    // These values equal pixels (2, 2) and (3, 3) of the same data decoded as 8 x 8.
    EXPECT_EQ(DecodePvrtcPixel(data.data(), 2, 2, false, 4, 4, false), Argb(255, 255, 255, 255));
    EXPECT_EQ(DecodePvrtcPixel(data.data(), 3, 3, false, 4, 4, false), Argb(255, 191, 191, 143));
    // Sizes never drop below four 8-byte words, which is 32 bytes; 16 x 16 at 2 bits is 2 x 4
    // words, or 64 bytes.
    EXPECT_EQ(PvrtcDecoder::GetDataSize(4, 4, false), 32);
    EXPECT_EQ(PvrtcDecoder::GetDataSize(1, 1, true), 32);
    EXPECT_EQ(PvrtcDecoder::GetDataSize(16, 16, true), 64);
}

TEST(PvrtcDecoder, NonSquareWordGridPutsSurplusBitsOnTop)
{
    // 16 x 16 at 2 bpp is a 2 x 4 grid of words: word (1, 2) is stored sixth
    // (row order would put it fifth). Every colour A is opaque black except
    // that of word 6, opaque red; modulation picks A everywhere.
    std::vector<std::uint8_t> data(64, 0);
    for (int word = 0; word < 8; ++word)
        data[word * 8 + 5] = 0x80;
    data[6 * 8 + 5] = 0xFC;
    // Pixel (12, 10) is in word column 12 / 8 = 1 and row 10 / 4 = 2, the word made red. Pixels
    // (4, 10) and (12, 6) lie in neighbouring words and stay black.
    EXPECT_EQ(DecodePvrtcPixel(data.data(), 12, 10, true, 16, 16, false), Argb(255, 255, 0, 0));
    EXPECT_EQ(DecodePvrtcPixel(data.data(), 4, 10, true, 16, 16, false), Argb(255, 0, 0, 0));
    EXPECT_EQ(DecodePvrtcPixel(data.data(), 12, 6, true, 16, 16, false), Argb(255, 0, 0, 0));
}

TEST(PvrtcDecoder, DecodeImageMatchesPixelReads)
{
    auto data = FromHex("00000000feff0080 00000000e0830080 0000000000fc0080 0000000000800080");
    PvrtcDecoder decoder(data.data(), 8, 8, false, false);
    std::vector<std::uint32_t> pixels(64);
    decoder.DecodeImage(pixels.data());
    // DecodeImage fills the pixels row by row, at index y * 8 + x.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(pixels[y * 8 + x], decoder.GetPixel(x, y));
}
