/*
 * Tests MemoryTexture's per-format size arithmetic, its allocation and level limits, pixel
 * decoding, copying, and its fatal errors. Table-driven cases run each format through the same
 * checks under SCOPED_TRACE. Death tests expect fatal errors to exit with code 1 and a message.
 * The out-of-memory test caps the death-test child's address space so that a level allocation
 * fails.
 */
#include "Common/Render/MemoryTexture.h"

#include "tests/Common/Render/ImageFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

using namespace Zobrel;
using RenderTest::Literal;

TEST(MemoryTexture, EmptyImageHasOneLevelWithoutData)
{
    // A default-constructed texture has size 0 and format A8R8G8B8, counts one level slot with no
    // data, has no hit mask, and reads every pixel as 0.
    MemoryTexture texture;
    EXPECT_EQ(texture.GetWidth(), 0);
    EXPECT_EQ(texture.GetFormat(), TEXTURE_FORMAT_A8R8G8B8);
    EXPECT_EQ(texture.GetLevelCount(), 1);
    EXPECT_EQ(texture.GetLevelData(0), nullptr);
    EXPECT_EQ(texture.GetHitMask(), nullptr);
    EXPECT_EQ(texture.GetPixel(0, 0).value, 0u);
}

TEST(MemoryTexture, FormatBitsPitchAndLevelSizes)
{
    struct Case {
        TextureFormat format;
        int width, height;
        int bits, textureWidth, textureHeight, pitch;
        int levelSizes[4];
    } cases[] = {
        { TEXTURE_FORMAT_A8R8G8B8, 5, 3, 32, 5, 3, 20, { 60, 8, 4, 4 } },
        { TEXTURE_FORMAT_A4R4G4B4, 5, 3, 16, 5, 3, 10, { 30, 4, 2, 2 } },
        { TEXTURE_FORMAT_R8G8B8, 5, 3, 24, 5, 3, 15, { 45, 6, 3, 3 } },
        { TEXTURE_FORMAT_R5G6B5, 5, 3, 16, 5, 3, 10, { 30, 4, 2, 2 } },
        { TEXTURE_FORMAT_TILED16, 4, 4, 16, 4, 4, 8, { 32, 8, 2, 2 } },
        { TEXTURE_FORMAT_DXT1, 13, 7, 4, 16, 8, 8, { 64, 16, 8, 8 } },
        { TEXTURE_FORMAT_DXT3, 13, 7, 8, 16, 8, 16, { 128, 32, 16, 16 } },
        { TEXTURE_FORMAT_DXT5, 4, 4, 8, 4, 4, 4, { 16, 16, 16, 16 } },
        { TEXTURE_FORMAT_PVRTC2, 8, 8, 2, 8, 8, 2, { 32, 32, 32, 32 } },
        { TEXTURE_FORMAT_PVRTC2_ALPHA, 64, 64, 2, 64, 64, 16, { 1024, 256, 64, 32 } },
        { TEXTURE_FORMAT_PVRTC4, 16, 16, 4, 16, 16, 8, { 128, 32, 32, 32 } },
        { TEXTURE_FORMAT_PVRTC4_ALPHA, 4, 4, 4, 4, 4, 2, { 32, 32, 32, 32 } },
        { TextureFormat(12), 4, 4, 0, 4, 4, 0, { 0, 0, 0, 0 } },
    };
    // Trace for A8R8G8B8 at 5 x 3: the pitch is 5 * 4 = 20 and level 0 is 60 bytes. Level 1 halves
    // each side, rounding down, to 2 x 1 = 8 bytes, and levels 2 and 3 stay at 1 x 1 = 4 bytes.
    // Block formats round up instead: DXT1 13 x 7 is stored as 16 x 8, its small levels stop at
    // one 8-byte block, DXT5 stops at 16 bytes, and the PVRTC rows stop at 32 bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format));
        MemoryTexture texture(c.width, c.height, c.format, 4);
        EXPECT_EQ(GetTextureFormatBits(c.format), c.bits);
        EXPECT_EQ(texture.GetTextureWidth(), c.textureWidth);
        EXPECT_EQ(texture.GetTextureHeight(), c.textureHeight);
        EXPECT_EQ(texture.GetWidth(), c.width);
        EXPECT_EQ(texture.GetPitch(), c.pitch);
        // Memory size uses only the stored size and the bits per pixel. For PVRTC4_ALPHA at 4 x 4
        // that gives 8 bytes, while GetLevelSize(0) reports 32.
        EXPECT_EQ(texture.GetMemorySize(), c.textureWidth * c.textureHeight * c.bits / 8);
        for (int level = 0; level < 4; ++level)
            EXPECT_EQ(texture.GetLevelSize(level), c.levelSizes[level]) << "level " << level;
    }
}

TEST(MemoryTexture, AllocateGivesZeroFilledLevelsAndResetsScale)
{
    MemoryTexture texture;
    texture.SetScale(2.0f, 3.0f);
    // Allocate resets the earlier 2 x 3 scale back to 1.
    texture.Allocate(16, 8, TEXTURE_FORMAT_A8R8G8B8, 3);
    EXPECT_EQ(texture.GetScaleX(), 1.0f);
    EXPECT_EQ(texture.GetScaleY(), 1.0f);
    EXPECT_EQ(texture.GetLevelCount(), 3);
    for (int level = 0; level < 3; ++level) {
        const std::uint8_t* data = texture.GetLevelData(level);
        ASSERT_NE(data, nullptr);
        for (int i = 0; i < texture.GetLevelSize(level); ++i)
            ASSERT_EQ(data[i], 0);
    }
    // Slots past the level count read as null, up to the last slot, 11.
    EXPECT_EQ(texture.GetLevelData(3), nullptr);
    EXPECT_EQ(texture.GetLevelData(11), nullptr);

    // Zero-sized images keep their level count but have no data.
    texture.Allocate(0, 5, TEXTURE_FORMAT_R8G8B8, 2);
    EXPECT_EQ(texture.GetLevelCount(), 2);
    EXPECT_EQ(texture.GetLevelData(0), nullptr);
}

TEST(MemoryTextureDeathTest, AllocateRefusesImpossibleImages)
{
    struct Case {
        int width, height;
        TextureFormat format;
        int levels;
    } cases[] = {
        { 4096, 4, TEXTURE_FORMAT_A8R8G8B8, 1 },
        { -1, 4, TEXTURE_FORMAT_A8R8G8B8, 1 },
        { 4, 4096, TEXTURE_FORMAT_A8R8G8B8, 1 },
        { 4, 4, TEXTURE_FORMAT_A8R8G8B8, 0 },
        { 4, 4, TEXTURE_FORMAT_A8R8G8B8, 12 },
        { 8, 16, TEXTURE_FORMAT_PVRTC4, 1 },
        { 12, 12, TEXTURE_FORMAT_PVRTC2, 1 },
        { 0, 0, TEXTURE_FORMAT_PVRTC4_ALPHA, 1 },
    };
    // Every case is refused: a side of 4096 or below 0, 0 or 12 levels, and, for the PVRTC
    // formats, the non-square 8 x 16 image, the 12 x 12 image and the empty image.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " levels " << c.levels);
        MemoryTexture texture;
        // The pattern requires the panic's file-and-line header, then a MemoryTexture message on
        // the next line.
        EXPECT_EXIT(texture.Allocate(c.width, c.height, c.format, c.levels), testing::ExitedWithCode(1),
            "Panic error in file \"Common/Render/MemoryTexture.cpp\", line [0-9]+:\n  Zobrel::MemoryTexture: "
            ".+\n");
    }
    // The largest allowed image and level count are fine.
    MemoryTexture texture(4095, 1, TEXTURE_FORMAT_R5G6B5, 11);
    // Level 10 of a 4095-wide R5G6B5 image is 4095 >> 10 = 3 pixels by 1 row at 2 bytes each,
    // which is 6 bytes.
    EXPECT_EQ(texture.GetLevelSize(10), 6);
}

// Limits the address space to what the process uses now and `headroom`
// bytes more, so that a larger allocation fails.
void LimitAddressSpace(std::size_t headroom)
{
    // The first field of /proc/self/statm is the process's total size in pages, so the limit is
    // the current address space plus headroom.
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + headroom;
    const rlimit address { limit, limit };
    // Both the soft and the hard limit are set, so the process cannot raise them again.
    setrlimit(RLIMIT_AS, &address);
}

// Levels are made on the texture preloading and font threads too: a level
// that does not fit in memory is the reported fatal error, not a crash.
TEST(MemoryTextureDeathTest, RunningOutOfMemoryForALevelIsFatal)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator reports a failed allocation itself";
#endif
    // The 2 MB of headroom is less than the 4 MB copy that Assign makes and the 64 MB that
    // Allocate asks for.
    constexpr std::size_t HEADROOM = 2u << 20;
    const std::pair<const char*, void (*)(MemoryTexture&)> operations[] = {
        { "Allocate",
            [](MemoryTexture& texture) { texture.Allocate(4000, 4000, TEXTURE_FORMAT_A8R8G8B8, 1); } },
        { "BuildMipLevels", [](MemoryTexture& texture) { texture.BuildMipLevels(); } },
        { "Assign",
            [](MemoryTexture& texture) {
                MemoryTexture copy;
                copy.Assign(texture);
            } },
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        // 4 MB of pixels, made before the limit.
        MemoryTexture texture(1000, 1000, TEXTURE_FORMAT_A8R8G8B8, 1);
        // The limit is set inside the EXPECT_EXIT statement, so only the death-test child loses
        // address space.
        EXPECT_EXIT(
            {
                LimitAddressSpace(HEADROOM);
                operation(texture);
            },
            testing::ExitedWithCode(1), "Zobrel::MemoryTexture: not enough memory for a texture level");
    }
}

TEST(MemoryTextureDeathTest, LevelOutsideTheTwelveSlotsIsFatal)
{
    MemoryTexture texture(4, 4, TEXTURE_FORMAT_A8R8G8B8, 1);
    const MemoryTexture& readOnly = texture;
    // GetLevelData(11) returned null earlier, but 12 and -1 fall outside the twelve slots and are
    // fatal, through both the mutable and the const overload.
    EXPECT_EXIT(texture.GetLevelData(12), testing::ExitedWithCode(1), "Panic error");
    EXPECT_EXIT(readOnly.GetLevelData(-1), testing::ExitedWithCode(1), "Panic error");
}

TEST(MemoryTextureDeathTest, HasNoSystemHandle)
{
    MemoryTexture texture;
    EXPECT_EXIT(texture.GetSystemHandle(), testing::ExitedWithCode(1),
        Literal("Memory texture doesn't have a system handle"));
}

TEST(MemoryTexture, GetPixelReadsEachUncompressedFormat)
{
    struct Case {
        TextureFormat format;
        std::string pixel; // bytes of pixel (1, 1)
        std::uint32_t expected;
    } cases[] = {
        { TEXTURE_FORMAT_A8R8G8B8, "\x30\x20\x10\x80", 0x80102030u },
        { TEXTURE_FORMAT_R8G8B8, "\x1e\x14\x0a", 0xFF0A141Eu },
        { TEXTURE_FORMAT_A4R4G4B4, RenderTest::Le16(0x8F1E), 0x88FF11EEu },
        { TEXTURE_FORMAT_R5G6B5, RenderTest::Le16(0xF800 | 0x07E0), 0xFFFFFF00u },
        { TEXTURE_FORMAT_R5G6B5, RenderTest::Le16(0x0821), 0xFF080408u },
    };
    // Traces per case: A8R8G8B8 bytes 30 20 10 80 read little-endian as 0x80102030, and R8G8B8
    // gains alpha 0xFF. A4R4G4B4 0x8F1E repeats each nibble to give 0x88FF11EE. R5G6B5 0x0821
    // holds 1 in each field, shifted left to 0x08, 0x04 and 0x08 with the low bits left empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format));
        MemoryTexture texture(3, 2, c.format, 1);
        // Because each case's string holds exactly one pixel, the offset pitch + pixel size lands
        // on row 1, column 1.
        std::memcpy(texture.GetLevelData(0) + texture.GetPitch() + c.pixel.size(), c.pixel.data(), c.pixel.size());
        EXPECT_EQ(texture.GetPixel(1, 1).value, c.expected);
        // Pixel (0, 1) was left zero. Alpha is masked off because formats without alpha report
        // 0xFF there.
        EXPECT_EQ(texture.GetPixel(0, 1).value & 0xFFFFFF, 0u);
    }
}

TEST(MemoryTexture, GetPixelOutsideTheImageIsZeroForEveryFormat)
{
    for (int format = 0; format <= 12; ++format) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        MemoryTexture texture(8, 8, TextureFormat(format), 1);
        // Filling with 0xFF means a 0 can only come from the bounds check. This includes formats 4
        // and 12, whose in-image reads are fatal in a later test.
        std::memset(texture.GetLevelData(0), 0xFF, size_t(texture.GetLevelSize(0)));
        for (auto [x, y] : { std::pair { -1, 0 }, { 8, 0 }, { 0, -1 }, { 0, 8 } })
            EXPECT_EQ(texture.GetPixel(x, y).value, 0u) << x << "," << y;
    }
}

TEST(MemoryTexture, GetPixelOfBlockFormatsDecodesLevelZero)
{
    // A 6 x 6 DXT1 image is stored as 8 x 8: 2 x 2 blocks. Block 3 is white.
    MemoryTexture dxt(6, 6, TEXTURE_FORMAT_DXT1, 1);
    // Each DXT1 block is 8 bytes, so offset 24 is the fourth block, covering x and y from 4 to 7.
    // Pixel (3, 5) lies in the zeroed third block, which decodes to opaque black.
    std::memcpy(dxt.GetLevelData(0) + 3 * 8, "\xff\xff\x00\x00\x00\x00\x00\x00", 8);
    EXPECT_EQ(dxt.GetPixel(5, 5).value, 0xFFFFFFFFu);
    EXPECT_EQ(dxt.GetPixel(3, 5).value, 0xFF000000u);

    // PVRTC: four equal words, colour A opaque red, modulation picks A.
    MemoryTexture pvrtc(8, 8, TEXTURE_FORMAT_PVRTC4_ALPHA, 1);
    // Four 8-byte words fill the 32 bytes that the size table gives an 8 x 8 level of both PVRTC
    // formats.
    for (int word = 0; word < 4; ++word)
        std::memcpy(pvrtc.GetLevelData(0) + 8 * word, "\0\0\0\0\x00\xfc\x00\x80", 8);
    EXPECT_EQ(pvrtc.GetPixel(7, 0).value, 0xFFFF0000u);
    MemoryTexture pvrtc2(8, 8, TEXTURE_FORMAT_PVRTC2, 1);
    for (int word = 0; word < 4; ++word)
        std::memcpy(pvrtc2.GetLevelData(0) + 8 * word, "\0\0\0\0\x00\xfc\x00\x80", 8);
    EXPECT_EQ(pvrtc2.GetPixel(0, 7).value, 0xFFFF0000u);
}

TEST(MemoryTextureDeathTest, GetPixelOfTiledOrUnknownFormatIsFatal)
{
    // Both format values exit when reading a pixel inside the image, although reading outside
    // gives 0.
    for (int format : { 4, 12 }) {
        MemoryTexture texture(4, 4, TextureFormat(format), 1);
        EXPECT_EXIT(texture.GetPixel(0, 0), testing::ExitedWithCode(1), "Unsupported texture pixel format");
    }
}

TEST(MemoryTexture, AssignCopiesImageAndLevelsButNotTheHitMask)
{
    MemoryTexture source(5, 3, TEXTURE_FORMAT_DXT5, 2);
    source.SetScale(0.5f, 2.0f);
    for (int level = 0; level < 2; ++level)
        std::memset(source.GetLevelData(level), 0x40 + level, size_t(source.GetLevelSize(level)));
    const std::uint8_t mask[] = { 4, 0, 0, 0, 1 };
    source.SetHitMask(std::make_unique<HitMaskTexture>(1, 1, mask, 5));

    MemoryTexture copy(2, 2, TEXTURE_FORMAT_A8R8G8B8, 3);
    // The target starts at 2 x 2 with three levels. Assign replaces its format, scale, size and
    // level count, so its level 2 becomes null.
    copy.Assign(source);
    EXPECT_EQ(copy.GetFormat(), TEXTURE_FORMAT_DXT5);
    EXPECT_EQ(copy.GetScaleX(), 0.5f);
    EXPECT_EQ(copy.GetScaleY(), 2.0f);
    EXPECT_EQ(copy.GetWidth(), 5);
    // DXT5 pads the 3-row image to 4 rows.
    EXPECT_EQ(copy.GetTextureHeight(), 4);
    EXPECT_EQ(copy.GetLevelCount(), 2);
    EXPECT_EQ(copy.GetLevelData(2), nullptr);
    // The source carries a hit mask, yet the copy ends up with none.
    EXPECT_EQ(copy.GetHitMask(), nullptr);
    for (int level = 0; level < 2; ++level) {
        // Each copied level has its own buffer holding the same bytes.
        ASSERT_NE(copy.GetLevelData(level), source.GetLevelData(level));
        EXPECT_EQ(std::memcmp(copy.GetLevelData(level), source.GetLevelData(level), size_t(source.GetLevelSize(level))),
            0);
    }
    // Assigning a texture to itself must keep its data; level 1 was filled with 0x41.
    copy.Assign(copy);
    EXPECT_EQ(copy.GetLevelData(1)[0], 0x41);
}

TEST(MemoryTextureDeathTest, LoadFromStreamNeedsTheWholeStreamAndAKnownType)
{
    // The data is a default DXT1 4 x 4 header plus one 8-byte block, and only the image type
    // changes between the two calls.
    std::string dds = RenderTest::MakeDds({}, std::string(8, '\0'));
    MemoryTexture texture;
    EXPECT_EXIT(RenderTest::LoadImage(texture, dds, IMAGE_TYPE_UNKNOWN), testing::ExitedWithCode(1),
        "Invalid image type");
    EXPECT_EXIT(RenderTest::LoadImage(texture, dds, ImageType(4)), testing::ExitedWithCode(1),
        "Invalid image type");
}
