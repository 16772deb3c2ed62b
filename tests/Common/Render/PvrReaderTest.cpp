/*
 * Tests that loading PVR data into a MemoryTexture through LoadImage with IMAGE_TYPE_PVR picks the
 * right texture format, size and mip-map levels, decodes PVRTC pixels, and reads a hit mask from
 * any bytes that follow the levels. Fixture files cover a PVRTC image with a hit mask and a real
 * mip-mapped file, while MakePvr builds headers with chosen fields for the uncompressed types,
 * flag combinations and damaged files. Damaged or unsupported files must end the process with exit
 * code 1 and a matching message.
 */
#include "Common/Render/MemoryTexture.h"

#include "tests/Common/Render/ImageFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Zobrel;
using namespace RenderTest;

namespace {

// Packs the channels the way GetPixel reports them, alpha in the top byte: Argb(255, 255, 0, 0) is
// 0xFF0000FF shifted into 0xFFFF0000.
std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

} // namespace

TEST(PvrReader, ReadsPvrtcWithItsHitMask)
{
    MemoryTexture texture;
    LoadImage(texture, VandrilTest::ReadWholeFile(VandrilTest::FixturePath("Render/hitmask.pvr")), IMAGE_TYPE_PVR);
    EXPECT_EQ(texture.GetFormat(), TEXTURE_FORMAT_PVRTC4);
    EXPECT_EQ(texture.GetWidth(), 8);
    EXPECT_EQ(texture.GetLevelCount(), 1);
    // An 8x8 PVRTC4 image at 4 bits per pixel takes 8 * 8 * 4 / 8 = 32 bytes.
    EXPECT_EQ(texture.GetLevelSize(0), 32);
    EXPECT_EQ(texture.GetPixel(6, 2).value, Argb(255, 255, 0, 0));
    EXPECT_EQ(texture.GetPixel(3, 3).value, Argb(255, 191, 191, 143));
    // Edges repeat the edge words rather than wrapping around.
    EXPECT_EQ(texture.GetPixel(0, 0).value, Argb(255, 255, 255, 255));
    EXPECT_EQ(texture.GetPixel(7, 7).value, Argb(255, 0, 0, 0));

    const HitMaskTexture* mask = texture.GetHitMask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetWidth(), 8);
    EXPECT_EQ(mask->GetHeight(), 8);
    EXPECT_EQ(mask->GetMemorySize(), 35);
    // Every pixel of the mask is checked: only columns 3 and 4 are set, and a set pixel reads as
    // all ones.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(mask->GetPixel(x, y).value, (x == 3 || x == 4) ? 0xFFFFFFFFu : 0u) << x << "," << y;
}

TEST(PvrReader, ReadsARealMipMappedPvrtcFile)
{
    MemoryTexture texture;
    LoadImage(texture, VandrilTest::ReadWholeFile(VandrilTest::FixturePath("images/tex_arm.pvr")),
        IMAGE_TYPE_PVR);
    EXPECT_EQ(texture.GetFormat(), TEXTURE_FORMAT_PVRTC4);
    EXPECT_EQ(texture.GetWidth(), 256);
    // A 256-wide image halves down to 1x1 in eight steps, which gives 9 levels counting the full
    // size.
    EXPECT_EQ(texture.GetLevelCount(), 9);
    // Level 8 is 1x1 but still takes 32 bytes, so a level's size does not shrink below that of an
    // 8x8 PVRTC4 level.
    EXPECT_EQ(texture.GetLevelSize(8), 32);
    EXPECT_EQ(texture.GetHitMask(), nullptr);
    // Opaque picture: every pixel decodes with full alpha.
    for (int y = 0; y < 256; y += 17)
        for (int x = 0; x < 256; x += 13)
            ASSERT_EQ(texture.GetPixel(x, y).value >> 24, 255u) << x << "," << y;
}

TEST(PvrReader, UncompressedTypesAreCopiedAsTheyAre)
{
    struct Case {
        std::uint32_t pixelType;
        TextureFormat format;
        int bytesPerPixel;
    } cases[] = {
        { 16, TEXTURE_FORMAT_A4R4G4B4, 2 },
        { 18, TEXTURE_FORMAT_A8R8G8B8, 4 },
        { 19, TEXTURE_FORMAT_R5G6B5, 2 },
        { 21, TEXTURE_FORMAT_R8G8B8, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelType);
        std::string pixels;
        // Fills a 3x2 image with the bytes 1, 2, 3 and so on, so any reordering or conversion
        // would break the memcmp below.
        for (int i = 0; i < 3 * 2 * c.bytesPerPixel; ++i)
            pixels.push_back(char(i + 1));
        MemoryTexture texture;
        LoadImage(texture, MakePvr({ .width = 3, .height = 2, .flags = c.pixelType }, pixels), IMAGE_TYPE_PVR);
        EXPECT_EQ(texture.GetFormat(), c.format);
        EXPECT_EQ(texture.GetWidth(), 3);
        EXPECT_EQ(texture.GetHeight(), 2);
        EXPECT_EQ(std::memcmp(texture.GetLevelData(0), pixels.data(), pixels.size()), 0);
        EXPECT_EQ(texture.GetHitMask(), nullptr);
    }
    // A8R8G8B8 bytes go in as blue, green, red, alpha.
    MemoryTexture texture;
    LoadImage(texture, MakePvr({ .width = 1, .height = 1, .flags = 18 }, "\x01\x02\x03\x04"), IMAGE_TYPE_PVR);
    // The bytes 01, 02, 03, 04 are blue, green, red and alpha, so GetPixel packs them as alpha 04,
    // red 03, green 02, blue 01.
    EXPECT_EQ(texture.GetPixel(0, 0).value, 0x04030201u);
}

TEST(PvrReader, MipMapsAlphaMaskAndPvrtcTypes)
{
    // In these flags the low byte selects the pixel type (0x19 and 0x18 for the two PVRTC
    // formats), 0x100 turns mip-maps on, and a nonzero alpha mask selects the alpha variant. With
    // 0x100 the level count is the mip-map count plus one, so 3 gives 4 levels and 4 gives 5;
    // without it the mip-map count is ignored and one level is read.
    struct Case {
        PvrSpec spec;
        TextureFormat format;
        int levels;
    } cases[] = {
        { { .mipMapCount = 3, .flags = 0x19 }, TEXTURE_FORMAT_PVRTC4, 1 },
        { { .mipMapCount = 3, .flags = 0x119 }, TEXTURE_FORMAT_PVRTC4, 4 },
        { { .flags = 0x219, .alphaMask = 0xFF000000u }, TEXTURE_FORMAT_PVRTC4_ALPHA, 1 },
        { { .width = 16, .height = 16, .mipMapCount = 4, .flags = 0x318 }, TEXTURE_FORMAT_PVRTC2, 5 },
        { { .flags = 0x18, .alphaMask = 1 }, TEXTURE_FORMAT_PVRTC2_ALPHA, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.spec.flags);
        // A texture built with the expected format and level count gives the byte total the reader
        // needs, so the data passed to MakePvr fits the levels exactly.
        MemoryTexture probe(c.spec.width, c.spec.height, c.format, c.levels);
        int total = 0;
        for (int level = 0; level < c.levels; ++level)
            total += probe.GetLevelSize(level);
        MemoryTexture texture;
        LoadImage(texture, MakePvr(c.spec, std::string(size_t(total), '\x11')), IMAGE_TYPE_PVR);
        EXPECT_EQ(texture.GetFormat(), c.format);
        EXPECT_EQ(texture.GetLevelCount(), c.levels);
        EXPECT_EQ(texture.GetHitMask(), nullptr);
    }
}

TEST(PvrReader, BytesAfterTheLevelsReplaceTheHitMask)
{
    MemoryTexture texture;
    // The 1x1 A8R8G8B8 level takes the 4 bytes "abcd"; everything after it is read as the hit
    // mask.
    LoadImage(texture, MakePvr({ .width = 1, .height = 1, .flags = 18 }, "abcd" + Le32(4) + std::string("\x00\x01", 2)),
        IMAGE_TYPE_PVR);
    ASSERT_NE(texture.GetHitMask(), nullptr);
    EXPECT_EQ(texture.GetHitMask()->GetPixel(0, 0).value, 0xFFFFFFFFu);

    // Loading again into the same texture replaces the first hit mask, whose pixel was set, with
    // one whose pixel is clear.
    LoadImage(texture, MakePvr({ .width = 1, .height = 1, .flags = 18 }, "abcd" + Le32(4) + "\x01"),
        IMAGE_TYPE_PVR);
    ASSERT_NE(texture.GetHitMask(), nullptr);
    EXPECT_EQ(texture.GetHitMask()->GetPixel(0, 0).value, 0u);
}

TEST(PvrReaderDeathTest, DamagedFilesAreFatal)
{
    // A header with default fields and 32 zero bytes of data is the valid base that the truncated
    // cases cut down.
    const std::string valid = MakePvr({}, std::string(32, '\0'));
    struct Case {
        std::string file;
        const char* message;
    } cases[] = {
        { "", "Invalid PVR header" },
        { valid.substr(0, 51), "Invalid PVR header" },
        { MakePvr({ .headerSize = 44 }, std::string(32, '\0')), "Invalid PVR header" },
        { MakePvr({ .tag = "PVR?" }, std::string(32, '\0')), "Invalid PVR header" },
        { MakePvr({ .surfaceCount = 0 }, std::string(32, '\0')), "Invalid PVR header" },
        { valid.substr(0, valid.size() - 1), "Invalid PVR header" },
        { MakePvr({ .mipMapCount = 1, .flags = 0x119 }, std::string(32, '\0')), "Invalid PVR header" },
        { MakePvr({ .flags = 0x212 }, std::string(256, '\0')),
            "PVR uncompressed texture should be untwiddled.\n" },
        { MakePvr({ .flags = 0x1019 }, std::string(32, '\0')), "Cubemaps are not supported.\n" },
        { MakePvr({ .surfaceCount = 2 }, std::string(64, '\0')),
            "Multi-surface pvr files are not supported.\n" },
        { MakePvr({ .flags = 0x0D }, std::string(32, '\0')), "Unsupported PVR pixel format" },
        { MakePvr({ .width = 16 }, std::string(64, '\0')),
            "a PVRTC image must be square with a power-of-two side" },
        { MakePvr({ .mipMapCount = 0xFFFFFFFFu, .flags = 0x119 }, ""), "levels are outside 1\\.\\.11" },
        { VandrilTest::ReadWholeFile(VandrilTest::FixturePath("images/skybox_v3.pvr")),
            "Invalid PVR header" },
    };
    // The cases cover an empty file, a cut header, a wrong header size, tag or surface count, data
    // one byte short, a mip-map count the data cannot hold, twiddled uncompressed data, cube maps,
    // several surfaces, an unknown pixel type, a non-square PVRTC image, and a mip-map count whose
    // level total falls outside 1..11. Each load runs in a child process that must exit with code
    // 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        MemoryTexture texture;
        EXPECT_EXIT(LoadImage(texture, c.file, IMAGE_TYPE_PVR), testing::ExitedWithCode(1), c.message);
    }
}
