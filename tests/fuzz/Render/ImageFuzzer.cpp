// Feeds damaged image files to MemoryTexture::LoadFromStream. The first byte
// picks the reader (PNG, DDS, PVR); the rest is the file. A damaged file must
// end in the engine's fatal error, never in a crash: here the fatal error
// throws instead of ending the process, so the fuzzer can go on. A PVRTC
// image is also decoded whole, as it is for display.
//
// Seeds: the images in tests/fixtures/Render and tests/fixtures/images,
// each prefixed with its type byte (see make_seeds), and the PVRTC images in
// tests/fuzz/seeds/ImageFuzzer.

#include "Common/Render/MemoryTexture.h"
#include "Common/Render/TextureFormat.h"
#include "Common/Storage/MemoryStream.h"
#include "Platforms/PowerVR/PvrtcDecoder.h"
#include "tests/fuzz/Support/FuzzFatal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void ReadSomePixels(const Zobrel::MemoryTexture& texture)
{
    const int stepX = std::max(texture.GetWidth() / 16, 1);
    const int stepY = std::max(texture.GetHeight() / 16, 1);
    for (int y = -1; y <= texture.GetHeight(); y += stepY) {
        for (int x = -1; x <= texture.GetWidth(); x += stepX) {
            if (texture.GetFormat() != Zobrel::TEXTURE_FORMAT_TILED16)
                texture.GetPixel(x, y);
            if (const Zobrel::HitMaskTexture* mask = texture.GetHitMask())
                mask->GetPixel(x, y);
        }
    }
}

// PVRTC images are drawn by decoding them whole on the CPU.
void DecodeWholePvrtcImage(const Zobrel::MemoryTexture& texture)
{
    const Zobrel::TextureFormat format = texture.GetFormat();
    if (!Zobrel::IsPVRTCFormat(format) || !texture.GetLevelData(0))
        return;
    const bool twoBitMode = format == Zobrel::TEXTURE_FORMAT_PVRTC2 || format == Zobrel::TEXTURE_FORMAT_PVRTC2_ALPHA;
    const int width = texture.GetTextureWidth();
    const int height = texture.GetTextureHeight();
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    Zobrel::PowerVR::PvrtcDecoder(texture.GetLevelData(0), width, height, twoBitMode, true).DecodeImage(pixels.data());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1u << 24))
        return 0;
    const Zobrel::ImageType type = Zobrel::ImageType(1 + data[0] % 3);
    try {
        Zobrel::MemoryStream stream(data + 1, int(size - 1), 0);
        Zobrel::MemoryTexture texture;
        texture.LoadFromStream(stream, type);
        ReadSomePixels(texture);
        DecodeWholePvrtcImage(texture);
    } catch (const VandrilFuzz::FatalError&) {
    }
    return 0;
}
