/*
 * Builds the byte strings that image tests feed to readers: little-endian integers, DDS and legacy
 * PVR headers laid over zeroed buffers, and a regex escaper for death-test messages. The second
 * part checks decoded pixels of the shared 64 x 64 fixture picture, comparing colour channels
 * within a tolerance.
 */
#include "tests/Common/Render/ImageFiles.h"

#include "Common/Storage/MemoryStream.h"

namespace RenderTest {

// Writes the least significant byte first, so 0x01020304 gives the bytes 04 03 02 01.
std::string Le32(std::uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

std::string Le16(std::uint16_t value)
{
    // Keeps the low two bytes of the 32-bit form, which are the 16-bit little-endian encoding.
    return Le32(value).substr(0, 2);
}

// Unset fields stay zero. The 124 at offset 4 is the header size that follows the "DDS " magic,
// and the height at 12 comes before the width at 16.
std::string MakeDds(const DdsSpec& spec, const std::string& pixels)
{
    std::string header(128, '\0');
    header.replace(0, 4, "DDS ");
    header.replace(4, 4, Le32(124));
    header.replace(12, 4, Le32(std::uint32_t(spec.height)));
    header.replace(16, 4, Le32(std::uint32_t(spec.width)));
    header.replace(28, 4, Le32(spec.mipMapCount));
    header.replace(80, 4, Le32(spec.pixelFlags));
    header.replace(84, 4, spec.fourCC.substr(0, 4));
    header.replace(88, 4, Le32(spec.rgbBitCount));
    return header + pixels;
}

// headerSize is written from the spec rather than fixed, so a spec can give a size other than 52.
// The tag goes at 44 and the surface count at 48.
std::string MakePvr(const PvrSpec& spec, const std::string& payload)
{
    std::string header(52, '\0');
    header.replace(0, 4, Le32(spec.headerSize));
    header.replace(4, 4, Le32(std::uint32_t(spec.height)));
    header.replace(8, 4, Le32(std::uint32_t(spec.width)));
    header.replace(12, 4, Le32(spec.mipMapCount));
    header.replace(16, 4, Le32(spec.flags));
    header.replace(40, 4, Le32(spec.alphaMask));
    header.replace(44, 4, spec.tag.substr(0, 4));
    header.replace(48, 4, Le32(spec.surfaceCount));
    return header + payload;
}

void LoadImage(Zobrel::MemoryTexture& texture, const std::string& bytes, Zobrel::ImageType type)
{
    Zobrel::MemoryStream stream(bytes.data(), int(bytes.size()), 0);
    texture.LoadFromStream(stream, type);
}

// Puts a backslash before each regex metacharacter, so "f(x).png" becomes "f\(x\)\.png".
std::string Literal(const std::string& text)
{
    std::string pattern;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            pattern.push_back('\\');
        pattern.push_back(c);
    }
    return pattern;
}

} // namespace RenderTest

#include <gtest/gtest.h>

#include <cstdlib>

namespace RenderTest {

namespace {

    // Compares the three low bytes (blue, green and red of 0xAARRGGBB) and ignores alpha. A
    // failure reports the pixel and the channel's shift.
    void ExpectNear(std::uint32_t actual, std::uint32_t expected, int tolerance, int x, int y)
    {
        for (int shift = 0; shift < 24; shift += 8) {
            int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
            EXPECT_LE(std::abs(a - e), tolerance) << "pixel " << x << "," << y << " channel shift " << shift
                                                  << ": " << std::hex << actual << " vs " << expected;
        }
    }

} // namespace

void ExpectQuadrantColours(const Zobrel::Texture& texture, int tolerance, int belowRow)
{
    // An ASSERT inside a void helper returns only from the helper, so the calling test still runs
    // after a size mismatch.
    ASSERT_EQ(texture.GetWidth(), 64);
    ASSERT_EQ(texture.GetHeight(), 64);
    // Probes sit inside each quadrant and on its edges: (0, 31) is the last red row and (32, 0) is
    // the first green column, so a shifted boundary fails.
    const struct {
        int x, y;
        std::uint32_t rgb;
    } probes[] = { { 8, 8, 0xFF0000 }, { 0, 31, 0xFF0000 }, { 56, 8, 0x00FF00 }, { 32, 0, 0x00FF00 },
        { 8, 56, 0x0000FF }, { 31, 63, 0x0000FF }, { 56, 56, 0xFFFFFF }, { 63, 63, 0xFFFFFF } };
    // A probe is skipped when its y is at or past belowRow, so the default of 64 checks all eight
    // probes.
    for (const auto& probe : probes)
        if (probe.y < belowRow)
            ExpectNear(texture.GetPixel(probe.x, probe.y).value, probe.rgb, tolerance, probe.x, probe.y);
}

// Alpha is the top byte. The last check only needs alpha at row 16 to exceed alpha at row 48, not
// any particular slope.
void ExpectAlphaFallsDownwards(const Zobrel::Texture& texture, int tolerance)
{
    EXPECT_NEAR(int(texture.GetPixel(5, 0).value >> 24), 255, tolerance);
    EXPECT_NEAR(int(texture.GetPixel(40, 63).value >> 24), 0, tolerance);
    EXPECT_GT(texture.GetPixel(5, 16).value >> 24, texture.GetPixel(5, 48).value >> 24);
}

} // namespace RenderTest
