/*
 * Loads DDS files into MemoryTexture through LoadImage. The input is either a real file from the
 * fixture folder or a file built by MakeDds from a DdsSpec and a payload. Tests check the reported
 * format, level count and sizes, and that each level's bytes are the file's bytes, in order, after
 * the header. Damaged or unsupported files must end the process with code 1 and a specific
 * message.
 */
#include "Common/Render/MemoryTexture.h"

#include "tests/Common/Render/ImageFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Zobrel;
using namespace RenderTest;

namespace {

// Reads a file from the images fixture folder and loads it as DDS into a new texture.
std::unique_ptr<MemoryTexture> LoadRealDds(const std::string& name)
{
    auto texture = std::make_unique<MemoryTexture>();
    LoadImage(*texture, VandrilTest::ReadWholeFile(VandrilTest::FixturePath("images/" + name)),
        IMAGE_TYPE_DDS);
    return texture;
}

// Produces bytes start, start + 1, and so on, wrapping through char. A payload copied to the wrong
// offset or out of order then shows up as a value mismatch.
std::string Sequence(int size, int start)
{
    std::string bytes;
    for (int i = 0; i < size; ++i)
        bytes.push_back(char(start + i));
    return bytes;
}

} // namespace

TEST(DdsReader, ReadsRealDxtAndArgbFiles)
{
    auto dxt1 = LoadRealDds("dxt1.dds");
    EXPECT_EQ(dxt1->GetFormat(), TEXTURE_FORMAT_DXT1);
    EXPECT_EQ(dxt1->GetLevelCount(), 1);
    EXPECT_EQ(dxt1->GetScaleX(), 1.0f);
    ExpectQuadrantColours(*dxt1, 8);

    auto dxt5 = LoadRealDds("dxt5.dds");
    EXPECT_EQ(dxt5->GetFormat(), TEXTURE_FORMAT_DXT5);
    ExpectQuadrantColours(*dxt5, 8);
    ExpectAlphaFallsDownwards(*dxt5, 8);

    auto argb = LoadRealDds("argb.dds");
    EXPECT_EQ(argb->GetFormat(), TEXTURE_FORMAT_A8R8G8B8);
    ExpectQuadrantColours(*argb, 0);
    ExpectAlphaFallsDownwards(*argb, 5);
}

TEST(DdsReader, ReadsAFullMipChain)
{
    auto texture = LoadRealDds("dxt5_mips.dds");
    EXPECT_EQ(texture->GetLevelCount(), 7);
    const std::string file = VandrilTest::ReadWholeFile(VandrilTest::FixturePath("images/dxt5_mips.dds"));
    // Level data starts after the 128-byte header, and the levels follow each other with no gaps.
    // Summing their sizes must therefore land exactly on the file size.
    int offset = 128;
    for (int level = 0; level < 7; ++level) {
        ASSERT_LE(offset + texture->GetLevelSize(level), int(file.size()));
        EXPECT_EQ(std::memcmp(texture->GetLevelData(level), file.data() + offset, size_t(texture->GetLevelSize(level))), 0)
            << "level " << level;
        offset += texture->GetLevelSize(level);
    }
    EXPECT_EQ(offset, int(file.size()));
}

TEST(DdsReader, DxtSizesRoundUpToBlocks)
{
    MemoryTexture texture;
    // A 13 x 7 DXT1 image rounds up to 16 x 8 texels, which is 4 x 2 blocks of 8 bytes, or 64
    // bytes. Width and height still report 13 and 7.
    LoadImage(texture, MakeDds({ .width = 13, .height = 7 }, Sequence(64, 1)), IMAGE_TYPE_DDS);
    EXPECT_EQ(texture.GetWidth(), 13);
    EXPECT_EQ(texture.GetHeight(), 7);
    EXPECT_EQ(texture.GetTextureWidth(), 16);
    EXPECT_EQ(texture.GetTextureHeight(), 8);
    EXPECT_EQ(texture.GetLevelSize(0), 64);
    EXPECT_EQ(std::memcmp(texture.GetLevelData(0), Sequence(64, 1).data(), 64), 0);
}

// A mipMapCount of either 0 or 1 gives one level.
TEST(DdsReader, FormatsAndLevelCounts)
{
    struct Case {
        DdsSpec spec;
        TextureFormat format;
        int levels;
    } cases[] = {
        { { .mipMapCount = 0 }, TEXTURE_FORMAT_DXT1, 1 },
        { { .mipMapCount = 1 }, TEXTURE_FORMAT_DXT1, 1 },
        { { .mipMapCount = 3, .fourCC = "DXT3" }, TEXTURE_FORMAT_DXT3, 3 },
        { { .mipMapCount = 2, .fourCC = "DXT5" }, TEXTURE_FORMAT_DXT5, 2 },
        { { .pixelFlags = 0x40, .rgbBitCount = 32 }, TEXTURE_FORMAT_A8R8G8B8, 1 },
        { { .pixelFlags = 0x41, .rgbBitCount = 16 }, TEXTURE_FORMAT_A4R4G4B4, 1 },
        // A four-character code wins over the RGB flag.
        { { .pixelFlags = 0x44, .fourCC = "DXT5", .rgbBitCount = 32 }, TEXTURE_FORMAT_DXT5, 1 },
    };
    // A probe texture of the same size, format and level count supplies each level's size, so the
    // payload is exactly as long as the reader needs.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format) << " levels " << c.levels);
        MemoryTexture probe(c.spec.width, c.spec.height, c.format, c.levels);
        int total = 0;
        for (int level = 0; level < c.levels; ++level)
            total += probe.GetLevelSize(level);
        MemoryTexture texture;
        LoadImage(texture, MakeDds(c.spec, Sequence(total, 7)), IMAGE_TYPE_DDS);
        EXPECT_EQ(texture.GetFormat(), c.format);
        EXPECT_EQ(texture.GetLevelCount(), c.levels);
        const int last = c.levels - 1;
        // The last byte of the last level must be the payload's last byte, 7 + total - 1. That
        // holds only if the levels took the whole payload in order.
        EXPECT_EQ(texture.GetLevelData(last)[texture.GetLevelSize(last) - 1], std::uint8_t(7 + total - 1));
    }
}

TEST(DdsReader, ZeroSizedImageLoadsWithoutPixels)
{
    MemoryTexture texture;
    // With no pixels there is no level data, and GetPixel(0, 0) still returns 0.
    LoadImage(texture, MakeDds({ .width = 0, .height = 0 }, ""), IMAGE_TYPE_DDS);
    EXPECT_EQ(texture.GetLevelData(0), nullptr);
    EXPECT_EQ(texture.GetPixel(0, 0).value, 0u);
}

TEST(DdsReaderDeathTest, DamagedFilesAreFatal)
{
    // A minimal valid file with an 8-byte payload. withField copies it and overwrites bytes at one
    // offset, so each case breaks a single thing.
    const std::string valid = MakeDds({}, std::string(8, '\0'));
    auto withField = [&](int offset, const std::string& bytes) {
        std::string file = valid;
        file.replace(size_t(offset), bytes.size(), bytes);
        return file;
    };
    struct Case {
        std::string file;
        const char* message;
    } cases[] = {
        { "", "Invalid DDS header" },
        { valid.substr(0, 127), "Invalid DDS header" },
        { withField(0, "DDS!"), "Invalid DDS header" },
        { withField(4, Le32(128)), "Invalid DDS header" },
        { valid.substr(0, valid.size() - 1), "Invalid DDS header" },
        { MakeDds({ .width = 64, .height = 64 }, std::string(2047, '\0')), "Invalid DDS header" },
        { MakeDds({ .mipMapCount = 3 }, std::string(16, '\0')), "Invalid DDS header" },
        { withField(84, "DXT2"), "Unsupported DXT format" },
        { MakeDds({ .pixelFlags = 0x40, .rgbBitCount = 24 }, std::string(48, '\0')),
            "Unsupported DDS pixel format" },
        { MakeDds({ .pixelFlags = 0x200 }, std::string(64, '\0')), "Unsupported DDS pixel format" },
        { MakeDds({ .mipMapCount = 12 }, std::string(12 * 8, '\0')), "12 levels are outside 1\\.\\.11" },
        { MakeDds({ .width = 5000, .height = 4 }, ""), "a 5000 x 4 image is outside 0\\.\\.4095" },
        { MakeDds({ .height = -1 }, ""), "image is outside 0\\.\\.4095" },
    };
    // EXPECT_EXIT treats each message as a regular expression, hence the escaped dots. The header
    // cases cover an empty file, 127 header bytes, a wrong magic, a changed size field at offset
    // 4, and payloads one byte short. One example is 2047 of the 2048 bytes a 64 x 64 DXT1 image
    // needs (16 x 16 blocks of 8).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        MemoryTexture texture;
        EXPECT_EXIT(LoadImage(texture, c.file, IMAGE_TYPE_DDS), testing::ExitedWithCode(1), c.message);
    }
}
