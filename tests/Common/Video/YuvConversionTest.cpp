/*
 * Checks the 4:2:0 to 32-bit ARGB conversion against the BT.601 integer formulas, rebuilt here in
 * double precision and truncated term by term. Planes420 owns three padded planes and exposes them
 * as the th_ycbcr_buffer the converter reads. Pixels owns a filler-initialised output whose pitch
 * is passed in bytes. Each test fills the planes and calls ConvertYuv420ToArgb or
 * ConvertYuv420ToArgbWithAlpha, then compares words with ExpectedPixel or fixed values and checks
 * that words past each row still hold the filler. In the alpha variant, a second frame's luma
 * plane supplies each pixel's alpha.
 */
#include "Common/Video/YuvConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Zobrel {
namespace {

// 4:2:0 planes of a test frame, with strides wider than the planes so that
// a conversion walking the wrong stride reads the filler.
struct Planes420 {
    // Every byte, stride padding included, starts as 7. buffer points into this object's own
    // vectors, so it stays valid only while they are not reallocated.
    Planes420(int width, int height) : width(width), height(height) {
        luma.assign(static_cast<size_t>(LumaStride() * height), 7);
        cb.assign(static_cast<size_t>(ChromaStride() * height / 2), 7);
        cr.assign(static_cast<size_t>(ChromaStride() * height / 2), 7);
        // Entry 0 is the full-size luma plane; entries 1 and 2 are Cb and Cr at half width and
        // height. For example, a 6 x 4 frame gives 3 x 2 chroma planes with a stride of 7.
        buffer[0] = {width, height, LumaStride(), luma.data()};
        buffer[1] = {width / 2, height / 2, ChromaStride(), cb.data()};
        buffer[2] = {width / 2, height / 2, ChromaStride(), cr.data()};
    }
    int LumaStride() const { return width + 8; }
    int ChromaStride() const { return width / 2 + 4; }
    unsigned char& Y(int x, int y) { return luma[static_cast<size_t>(y * LumaStride() + x)]; }
    unsigned char& Cb(int x, int y) { return cb[static_cast<size_t>(y * ChromaStride() + x)]; }
    unsigned char& Cr(int x, int y) { return cr[static_cast<size_t>(y * ChromaStride() + x)]; }
    // Writes only the visible width of each row, so the padding keeps its 7s.
    void Fill(unsigned char y, unsigned char u, unsigned char v) {
        for (int row = 0; row < height; ++row) {
            std::fill_n(&Y(0, row), width, y);
        }
        for (int row = 0; row < height / 2; ++row) {
            std::fill_n(&Cb(0, row), width / 2, u);
            std::fill_n(&Cr(0, row), width / 2, v);
        }
    }
    int width;
    int height;
    std::vector<unsigned char> luma, cb, cr;
    th_ycbcr_buffer buffer;
};

struct Pixels {
    // Untouched words keep the filler, so they can be told apart from written ones; a pitchWords
    // above the frame width leaves padding words at the end of each row.
    Pixels(int height, int pitchWords) : pitchWords(pitchWords) {
        words.assign(static_cast<size_t>(pitchWords * height), 0xDEADBEEFu);
    }
    // The converter takes the pitch in bytes, four per 32-bit word.
    int Pitch() const { return pitchWords * 4; }
    uint32_t At(int x, int y) const { return words[static_cast<size_t>(y * pitchWords + x)]; }
    int pitchWords;
    std::vector<uint32_t> words;
};

// A 2 x 2 frame is exactly one block of one colour, so its bottom-right pixel is the conversion of
// that single (Y', Cb, Cr) triple.
uint32_t ConvertOne(unsigned char y, unsigned char cb, unsigned char cr) {
    Planes420 planes(2, 2);
    planes.Fill(y, cb, cr);
    Pixels pixels(2, 2);
    ConvertYuv420ToArgb(planes.buffer, pixels.words.data(), pixels.Pitch());
    return pixels.At(1, 1);
}

// Both terms are truncated toward zero before adding, and the shift drops the 13 fractional bits;
// a negative sum shifts toward minus infinity and clamps to 0.
int Channel(double luma, double chroma) {
    const int sum = static_cast<int>(luma) + static_cast<int>(chroma);
    return std::clamp(sum >> 13, 0, 255);
}

// The BT.601 video-range formulas with 13 fractional bits, term by term.
uint32_t ExpectedPixel(int y, int cb, int cr) {
    // Example: Y' 235 gives 219 x 9535.988 = 2088381.372, truncated to 2088381, and 2088381 >> 13
    // = 254, the 0xFE expected for grey 235 below.
    const double luma = (y - 16) * 9535.988;
    const int red = Channel(luma, (cr - 128) * 13074.932);
    // Green subtracts the sum of the two truncated chroma products, which Channel cannot express,
    // so it is computed inline.
    const int green = std::clamp(
        (static_cast<int>(luma) - (static_cast<int>((cb - 128) * 3203.572) + static_cast<int>((cr - 128) * 6660.596))) >> 13,
        0, 255);
    const int blue = Channel(luma, (cb - 128) * 16531.956);
    // Alpha is always 0xFF; red lands in bits 16 to 23 and blue in the low byte.
    return 0xFF000000u | static_cast<uint32_t>(red << 16 | green << 8 | blue);
}

// The tables hold each product already truncated, so conversion adds table entries instead of
// multiplying; index 128 is the zero point of both chroma tables.
TEST(YuvConversionTest, TablesHoldTruncatedProducts) {
    const YuvTables& tables = GetYuvTables();
    EXPECT_EQ(tables.y[0], -152575); // trunc(-16 x 9535.988) toward zero
    EXPECT_EQ(tables.y[255], static_cast<int>(239 * 9535.988));
    // (0 - 128) x 13074.932 = -1673591.296, truncated toward zero to -1673591.
    EXPECT_EQ(tables.rv[0], -1673591);
    EXPECT_EQ(tables.gu[255], static_cast<int>(127 * 3203.572));
    EXPECT_EQ(tables.gv[128], 0);
    EXPECT_EQ(tables.bu[1], static_cast<int>(-127 * 16531.956));
}

TEST(YuvConversionTest, GreysOfTheVideoRange) {
    EXPECT_EQ(ConvertOne(16, 128, 128), 0xFF000000u);
    // 235 stops just short of white at 254 per channel. 255 reaches 239 x 9535.988 >> 13 = 278 and
    // clamps to 255, and 0 gives -152575 >> 13 = -19, which clamps to 0.
    EXPECT_EQ(ConvertOne(235, 128, 128), 0xFFFEFEFEu);
    EXPECT_EQ(ConvertOne(255, 128, 128), 0xFFFFFFFFu);
    EXPECT_EQ(ConvertOne(0, 128, 128), 0xFF000000u);
}

// Every (Y', Cb, Cr) triple: one frame per Cr value, one block row per Cb,
// and 64 blocks across whose four lumas run through the whole range.
TEST(YuvConversionTest, MatchesTheFormulasForEveryTriple) {
    // 128 x 512 with a pitch of exactly 128 words gives 64 blocks across and 256 block rows, one
    // per Cb value.
    constexpr int kWidth = 128;
    constexpr int kHeight = 512;
    Planes420 planes(kWidth, kHeight);
    Pixels pixels(kHeight, kWidth);
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            // Each 2 x 2 block holds four consecutive lumas, so the 64 blocks cover 0 to 255. For
            // example, block 2 has 8 and 9 on its even row and 10 and 11 on its odd row.
            planes.Y(column, row) = static_cast<unsigned char>(4 * (column / 2) + 2 * (row % 2) + column % 2);
        }
    }
    for (int cr = 0; cr < 256; ++cr) {
        for (int blockRow = 0; blockRow < kHeight / 2; ++blockRow) {
            for (int block = 0; block < kWidth / 2; ++block) {
                planes.Cb(block, blockRow) = static_cast<unsigned char>(blockRow);
                planes.Cr(block, blockRow) = static_cast<unsigned char>(cr);
            }
        }
        ConvertYuv420ToArgb(planes.buffer, pixels.words.data(), pixels.Pitch());
        int mismatches = 0;
        // At most five failures are reported per frame, and the assert after the scan stops at the
        // first failing Cr so a broken conversion cannot flood the log.
        for (int row = 0; row < kHeight && mismatches < 5; ++row) {
            for (int column = 0; column < kWidth && mismatches < 5; ++column) {
                const int cb = planes.Cb(column / 2, row / 2);
                const int y = planes.Y(column, row);
                if (pixels.At(column, row) != ExpectedPixel(y, cb, cr)) {
                    ADD_FAILURE() << "Y' " << y << " Cb " << cb << " Cr " << cr;
                    ++mismatches;
                }
            }
        }
        ASSERT_EQ(mismatches, 0);
    }
}

// Rows of one, three and five blocks end with a block converted on its own;
// the pixels past the row stay untouched.
TEST(YuvConversionTest, RowsOfAnyBlockCountMatchTheFormulas) {
    // Widths 2, 6 and 10 give one, three and five blocks per row.
    for (const int width : {2, 6, 10}) {
        Planes420 planes(width, 4);
        // The companion frame's luma is 200 everywhere, so every translucent pixel should carry
        // alpha 200.
        Planes420 alpha(width, 4);
        unsigned seed = 12345;
        // A linear congruential generator with a fixed seed, so every run converts the same bytes;
        // the cast keeps bits 16 to 23 of the new state.
        const auto next = [&seed] { return static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16); };
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < width; ++column) {
                planes.Y(column, row) = next();
                alpha.Y(column, row) = 200;
            }
        }
        for (int row = 0; row < 2; ++row) {
            for (int block = 0; block < width / 2; ++block) {
                planes.Cb(block, row) = next();
                planes.Cr(block, row) = next();
            }
        }
        // A pitch of width + 1 words leaves one filler word after each row to catch writes past
        // the last block.
        Pixels opaque(4, width + 1);
        Pixels translucent(4, width + 1);
        ConvertYuv420ToArgb(planes.buffer, opaque.words.data(), opaque.Pitch());
        ConvertYuv420ToArgbWithAlpha(planes.buffer, alpha.buffer, translucent.words.data(), translucent.Pitch());
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < width; ++column) {
                const uint32_t expected =
                    ExpectedPixel(planes.Y(column, row), planes.Cb(column / 2, row / 2), planes.Cr(column / 2, row / 2));
                EXPECT_EQ(opaque.At(column, row), expected) << width << ": " << column << "," << row;
                // The alpha variant must give the same colour as the opaque one, with only the top
                // byte replaced by 200.
                EXPECT_EQ(translucent.At(column, row), (expected & 0x00FFFFFFu) | 200u << 24);
            }
            EXPECT_EQ(opaque.At(width, row), 0xDEADBEEFu) << width;
            EXPECT_EQ(translucent.At(width, row), 0xDEADBEEFu) << width;
        }
    }
}

TEST(YuvConversionTest, WritesRowsAtThePitchAndLeavesThePaddingAlone) {
    Planes420 planes(4, 4);
    planes.Fill(235, 128, 128);
    planes.Y(3, 3) = 16;
    // Seven words per row against a width of four: columns 4 to 6 must keep the filler, and the
    // single black pixel at (3, 3) shows that the last row starts three pitches in.
    Pixels pixels(4, 7);
    ConvertYuv420ToArgb(planes.buffer, pixels.words.data(), pixels.Pitch());
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 7; ++column) {
            const uint32_t expected = column >= 4 ? 0xDEADBEEFu : (row == 3 && column == 3 ? 0xFF000000u : 0xFFFEFEFEu);
            EXPECT_EQ(pixels.At(column, row), expected) << column << "," << row;
        }
    }
}

TEST(YuvConversionTest, AlphaComesFromTheCompanionLuma) {
    Planes420 colour(4, 2);
    colour.Fill(235, 128, 128);
    Planes420 alpha(4, 2);
    alpha.Fill(0, 50, 200); // the companion's chroma is never used
    // Left block: four low alphas; right block: 20, 240, 100, 31.
    alpha.Y(0, 0) = 31;
    alpha.Y(1, 0) = 0;
    alpha.Y(0, 1) = 5;
    alpha.Y(1, 1) = 20;
    alpha.Y(2, 0) = 20;
    alpha.Y(3, 0) = 240;
    alpha.Y(2, 1) = 100;
    alpha.Y(3, 1) = 32;
    Pixels pixels(2, 4);
    ConvertYuv420ToArgbWithAlpha(colour.buffer, alpha.buffer, pixels.words.data(), pixels.Pitch());
    // A block whose four alphas are all low (31, 0, 5, 20) comes out as all-zero words, colour
    // included. In the right block, 20 gives alpha 0 with the colour kept, 240 gives 0xFF, and 100
    // and 32 pass through unchanged.
    const uint32_t expected[2][4] = {
        {0, 0, 0x00FEFEFEu, 0xFFFEFEFEu},
        {0, 0, 0x64FEFEFEu, 0x20FEFEFEu},
    };
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(pixels.At(column, row), expected[row][column]) << column << "," << row;
        }
    }
}

} // namespace
} // namespace Zobrel
