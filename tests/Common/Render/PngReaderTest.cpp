/*
 * Tests that loading PNG bytes into a MemoryTexture through LoadImage with IMAGE_TYPE_PNG gives
 * the expected format, size, stored byte order and decoded pixels, for small fixture files and for
 * real images of several colour layouts. Further tests check that a damaged ancillary chunk only
 * produces a warning, caught by DebugCapture, while damaged or unsupported files end the process
 * with exit code 1 and a matching message. Two helpers read fixture bytes and load them into a
 * fresh texture, and every test goes through them or through LoadImage directly.
 */
#include "Common/Core/DebugOutput.h"
#include "Common/Render/MemoryTexture.h"

#include "tests/Common/Render/ImageFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Zobrel;
using namespace RenderTest;

namespace {

// Reads a file from the shared "images/" fixture folder, which holds the real PNGs, as opposed to
// the small "Render/" fixtures.
std::string RealPng(const std::string& name)
{
    return VandrilTest::ReadWholeFile(VandrilTest::FixturePath("images/" + name));
}

// The texture is returned on the heap so a test can keep it after loading; LoadImage fills it in
// place.
std::unique_ptr<MemoryTexture> LoadPng(const std::string& bytes)
{
    auto texture = std::make_unique<MemoryTexture>();
    LoadImage(*texture, bytes, IMAGE_TYPE_PNG);
    return texture;
}

} // namespace

TEST(PngReader, RgbIsStoredBlueGreenRedAndReadOpaque)
{
    auto texture = LoadPng(VandrilTest::ReadWholeFile(VandrilTest::FixturePath("Render/rgb_3x2.png")));
    EXPECT_EQ(texture->GetFormat(), TEXTURE_FORMAT_R8G8B8);
    EXPECT_EQ(texture->GetWidth(), 3);
    EXPECT_EQ(texture->GetHeight(), 2);
    EXPECT_EQ(texture->GetLevelCount(), 1);
    EXPECT_EQ(texture->GetScaleX(), 1.0f);
    // Three bytes per pixel, stored blue, green, red: the first pixel is red 10, green 20, blue 30
    // in the file and is stored as 30, 20, 10.
    const std::uint8_t expected[] = { 30, 20, 10, 60, 50, 40, 90, 80, 70, 3, 2, 1, 6, 5, 4, 9, 8, 7 };
    EXPECT_EQ(std::memcmp(texture->GetLevelData(0), expected, sizeof expected), 0);
    // GetPixel packs the same pixel as alpha, red, green, blue, with alpha 0xFF for a file without
    // alpha: 0xFF, 0x0A (10), 0x14 (20), 0x1E (30).
    EXPECT_EQ(texture->GetPixel(0, 0).value, 0xFF0A141Eu);
    EXPECT_EQ(texture->GetPixel(2, 1).value, 0xFF070809u);
}

TEST(PngReader, RgbaIsStoredBlueGreenRedAlpha)
{
    auto texture = LoadPng(VandrilTest::ReadWholeFile(VandrilTest::FixturePath("Render/rgba_2x1.png")));
    EXPECT_EQ(texture->GetFormat(), TEXTURE_FORMAT_A8R8G8B8);
    // The fourth byte is alpha, so the first pixel's alpha of 40 shows up as 0x28 in the top byte
    // of GetPixel.
    const std::uint8_t expected[] = { 30, 20, 10, 40, 252, 251, 250, 0 };
    EXPECT_EQ(std::memcmp(texture->GetLevelData(0), expected, sizeof expected), 0);
    EXPECT_EQ(texture->GetPixel(0, 0).value, 0x280A141Eu);
}

TEST(PngReader, ReadsRealFilesOfEveryColourLayout)
{
    struct Case {
        const char* file;
        TextureFormat format;
        bool fallingAlpha;
        // Passed as the last argument of ExpectQuadrantColours; the palette file uses a smaller
        // value for the reason noted on its row.
        int exactColoursBelowRow;
    } cases[] = {
        { "rgb.png", TEXTURE_FORMAT_R8G8B8, false, 64 },
        { "rgba32.png", TEXTURE_FORMAT_A8R8G8B8, true, 64 },
        { "rgba16.png", TEXTURE_FORMAT_A8R8G8B8, true, 64 },
        // The palette merged the colours of nearly transparent pixels.
        { "palette.png", TEXTURE_FORMAT_A8R8G8B8, true, 32 },
        { "interlaced.png", TEXTURE_FORMAT_A8R8G8B8, true, 64 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto texture = LoadPng(RealPng(c.file));
        EXPECT_EQ(texture->GetFormat(), c.format);
        ExpectQuadrantColours(*texture, 0, c.exactColoursBelowRow);
        if (c.fallingAlpha)
            ExpectAlphaFallsDownwards(*texture, 5);
    }
}

TEST(PngReader, DamagedAncillaryChunkOnlyWarnsThroughTheDebugOutput)
{
    // A text chunk with a wrong CRC, right after the header chunk.
    std::string file = VandrilTest::ReadWholeFile(VandrilTest::FixturePath("Render/rgb_3x2.png"));
    // Offset 33 is just past the 8-byte signature and the 25-byte IHDR chunk (4 length, 4 type, 13
    // data, 4 CRC). The 19 inserted bytes are a length of 7, the type, 7 data bytes and a 4-byte
    // CRC that does not match, so libpng reports a CRC error on an ancillary chunk.
    file.insert(33, std::string("\0\0\0\x07tEXtkey\0abcBAD!", 19));
    DebugCapture capture;
    auto texture = LoadPng(file);
    EXPECT_EQ(texture->GetPixel(0, 0).value, 0xFF0A141Eu);
    // The image still decodes, and the warning is the only text written to the debug output.
    EXPECT_EQ(capture.Text(), "Encountered libpng warning: \"tEXt: CRC error\"\n");
}

TEST(PngReaderDeathTest, DamagedFilesAreFatal)
{
    const std::string valid = VandrilTest::ReadWholeFile(VandrilTest::FixturePath("Render/rgb_3x2.png"));
    std::string badCrc = valid;
    // Byte 29 is the first CRC byte of IHDR: 8 signature bytes plus 4 length, 4 type and 13 data
    // bytes.
    badCrc[29] ^= 1; // IHDR's CRC
    std::string badData = valid;
    // Flipping bits in the compressed stream makes libpng fail, but the exact error text is not
    // fixed, so only the message prefix is matched.
    badData[45] ^= 0x55; // inside the compressed IDAT data
    struct Case {
        std::string file;
        const char* message;
    } cases[] = {
        { "", "Invalid PNG header" },
        { valid.substr(0, 7), "Invalid PNG header" },
        { "GIF89a" + valid.substr(6), "Invalid PNG header" },
        { valid.substr(0, 40), "Zobrel::Detail::PngPostDecoder\\(\\): encountered libpng error: \"Read Error\"" },
        { valid.substr(0, valid.size() - 12), "encountered libpng error: \"Read Error\"" },
        { badCrc, "encountered libpng error: \"IHDR: CRC error\"" },
        { badData, "encountered libpng error: \"" },
        { RealPng("grey.png"), "Unsupported PNG color type 0 \\(grey\\): " },
    };
    // The cases cover empty input, input shorter than the 8-byte signature, a foreign signature, a
    // file cut inside its chunks, a file missing its last 12 bytes (the data-less IEND chunk), the
    // bad CRC and bad data above, and a greyscale image. Messages are regular expressions, so
    // parentheses and dots are escaped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        MemoryTexture texture;
        // EXPECT_EXIT runs the load in a child process, so each case gets its own texture and
        // leaves this process untouched.
        EXPECT_EXIT(LoadImage(texture, c.file, IMAGE_TYPE_PNG), testing::ExitedWithCode(1), c.message);
    }
}
