// Feeds damaged image files to MemoryTexture::LoadFromStream. The first byte
// picks the reader (PNG, DDS, PVR); the rest is the file. A damaged file must
// end in the engine's fatal error, never in a crash: here the fatal error
// throws instead of ending the process, so the fuzzer can go on.
//
// Seeds: the images in tests/fixtures/Render and tests/fixtures/images,
// each prefixed with its type byte (see make_seeds).

#include "Common/Core/Fatal.h"
#include "Common/Render/MemoryTexture.h"
#include "Common/Storage/MemoryStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct FatalError {
    std::string text;
};

} // namespace

namespace Zobrel {

void PanicError(const char*, int, const char* text)
{
    throw FatalError { text };
}

void PanicErrorString(const char*, int, const std::string& text)
{
    throw FatalError { text };
}

} // namespace Zobrel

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
    } catch (const FatalError&) {
    }
    return 0;
}
