#pragma once

// Builders of small image files for the reader tests, and the way tests
// feed bytes to MemoryTexture.

#include "Common/Render/MemoryTexture.h"

#include <cstdint>
#include <string>

namespace RenderTest {

struct DdsSpec {
    int width = 4;
    int height = 4;
    std::uint32_t mipMapCount = 0;
    std::uint32_t pixelFlags = 0x4;
    std::string fourCC = "DXT1";
    std::uint32_t rgbBitCount = 0;
};

// A DDS header (128 bytes) followed by `pixels`.
std::string MakeDds(const DdsSpec& spec, const std::string& pixels);

struct PvrSpec {
    int width = 8;
    int height = 8;
    std::uint32_t mipMapCount = 0;
    std::uint32_t flags = 0x19; // PVRTC 4 bpp
    std::uint32_t alphaMask = 0;
    std::uint32_t surfaceCount = 1;
    std::uint32_t headerSize = 52;
    std::string tag = "PVR!";
};

// A legacy PVR header (52 bytes) followed by `payload`.
std::string MakePvr(const PvrSpec& spec, const std::string& payload);

std::string Le32(std::uint32_t value);
std::string Le16(std::uint16_t value);

// Loads `bytes` through a memory stream.
void LoadImage(Zobrel::MemoryTexture& texture, const std::string& bytes, Zobrel::ImageType type);

// A regular expression matching `text` literally, for death-test messages.
std::string Literal(const std::string& text);

} // namespace RenderTest

namespace RenderTest {

// The shared fixture picture: red, green, blue and white quadrants of 32 x 32
// pixels. Checks points of the quadrants above row `belowRow`, each channel
// within `tolerance`.
void ExpectQuadrantColours(const Zobrel::Texture& texture, int tolerance, int belowRow = 64);

// Alpha of the shared RGBA picture falls from 255 at the top to 0 at the
// bottom.
void ExpectAlphaFallsDownwards(const Zobrel::Texture& texture, int tolerance);

} // namespace RenderTest
