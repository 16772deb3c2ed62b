/*
 * Tests HitMaskTexture against hand-built run-length data. The data opens with one little-endian
 * 32-bit byte offset per row. Each offset points at run lengths that alternate miss and hit,
 * starting with a miss. The cases cover rows that share runs, reads outside the image, and damaged
 * data, all of which must read as misses rather than reading past the buffer.
 */
#include "Common/Render/HitMaskTexture.h"

#include "tests/Common/Render/ImageFiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zobrel;
using RenderTest::Le32;

namespace {

HitMaskTexture MakeMask(int width, int height, const std::string& data)
{
    return HitMaskTexture(width, height, reinterpret_cast<const std::uint8_t*>(data.data()), int(data.size()));
}

// Draws one row as text: X for a hit (0xFFFFFFFF), a dot for a miss (0), and ? for any other
// value, so a partial value fails the comparison visibly.
std::string HitsOf(const HitMaskTexture& mask, int y)
{
    std::string hits;
    for (int x = 0; x < mask.GetWidth(); ++x)
        hits += mask.GetPixel(x, y).value == 0xFFFFFFFFu ? 'X' : (mask.GetPixel(x, y).value ? '?' : '.');
    return hits;
}

} // namespace

TEST(HitMaskTexture, RunsAlternateMissAndHitFromAMiss)
{
    // Row 0: runs 3, 2, 4. Row 1: runs 0, 2, 1, 255 (starts with a hit).
    HitMaskTexture mask = MakeMask(9, 2, Le32(8) + Le32(11) + "\x03\x02\x04" + std::string("\x00\x02\x01\xff", 4));
    // Row 0 starts at offset 8 and reads 3 misses, 2 hits, 4 misses. Row 1 starts at offset 11 and
    // reads zero misses, 2 hits, 1 miss, then a run of 255 hits cut to the 6 columns left.
    EXPECT_EQ(HitsOf(mask, 0), "...XX....");
    EXPECT_EQ(HitsOf(mask, 1), "XX.XXXXXX");
    EXPECT_EQ(mask.GetWidth(), 9);
    // The mask is not padded: its texture size equals the image size, and its memory size is the
    // data length, 8 + 3 + 4 = 15 bytes.
    EXPECT_EQ(mask.GetTextureWidth(), 9);
    EXPECT_EQ(mask.GetTextureHeight(), 2);
    EXPECT_EQ(mask.GetFormat(), TEXTURE_FORMAT_A8R8G8B8);
    EXPECT_EQ(mask.GetScaleX(), 1.0f);
    EXPECT_EQ(mask.GetMemorySize(), 15);
}

TEST(HitMaskTexture, RowsMayShareTheirRuns)
{
    // All three offsets point at byte 12. There, 1 miss and 2 hits are followed by no more runs,
    // so the last column stays a miss.
    HitMaskTexture mask = MakeMask(4, 3, Le32(12) + Le32(12) + Le32(12) + "\x01\x02");
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(HitsOf(mask, y), ".XX.") << y;
}

TEST(HitMaskTexture, OutsideTheImageIsAMiss)
{
    HitMaskTexture mask = MakeMask(2, 1, Le32(4) + std::string("\x00\x02", 2));
    EXPECT_EQ(HitsOf(mask, 0), "XX");
    for (auto [x, y] : { std::pair { -1, 0 }, { 2, 0 }, { 0, -1 }, { 0, 1 } })
        EXPECT_EQ(mask.GetPixel(x, y).value, 0u) << x << "," << y;
}

TEST(HitMaskTexture, DamagedMaskDataMissInsteadOfReadingOutside)
{
    struct Case {
        const char* what;
        std::string data;
        const char* rows;
    } cases[] = {
        { "row offset beyond the data", Le32(1000) + "\x01\x02", "...." },
        { "row offset at the very end", Le32(6) + "\x01\x02", "...." },
        { "huge row offset", Le32(0xFFFFFFFFu) + "\x01\x02", "...." },
        { "runs end early", Le32(4) + "\x01\x01", ".X.." },
        { "no data at all", "", "...." },
    };
    // An offset of 6 equals the data length 4 + 2, so it points just past the last byte. In the
    // early-end case, 1 miss and 1 hit are read and the rest of the row misses.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HitMaskTexture mask = MakeMask(4, 1, c.data);
        EXPECT_EQ(HitsOf(mask, 0), c.rows);
    }
    // A row table shorter than the image: the rows it lacks miss.
    HitMaskTexture mask = MakeMask(2, 3, Le32(8) + Le32(8) + std::string("\x00\x02", 2));
    EXPECT_EQ(HitsOf(mask, 1), "XX");
    EXPECT_EQ(HitsOf(mask, 2), "..");
}

TEST(HitMaskTextureDeathTest, HasNoSystemHandle)
{
    HitMaskTexture mask = MakeMask(1, 1, "");
    EXPECT_EXIT(mask.GetSystemHandle(), testing::ExitedWithCode(1), "Hit Mask texture doesn't have a system handle");
}
