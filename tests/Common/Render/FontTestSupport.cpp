/*
 * Builds fonts for render tests entirely in memory. FontArchive, Glyph and Pair format the archive
 * text, MakePng encodes the page image, and MakeFont reads both through memory streams into a
 * Font. ScopedMemoryPages swaps the global plain-texture maker for one that makes
 * MemoryPageTexture objects. Each of those records an upload's size, format and flags but keeps no
 * pixels. The destructor puts the old maker back, so instances must nest.
 */
#include "FontTestSupport.h"

#include "Common/Core/Strings.h"
#include "Common/Render/MemoryTexture.h"
#include "Common/Storage/MemoryStream.h"

#include <png.h>

#include <bit>
#include <vector>

using namespace Zobrel;

namespace RenderTest {

// A 100 x 32 source gives a 128 x 32 texture, because each side rounds up to a power of two;
// std::bit_ceil of 0 is 1, so an empty source reports 1 x 1.
void MemoryPageTexture::Upload(const MemoryTexture& source, int flags)
{
    uploadFlags = flags;
    width_ = source.GetWidth();
    height_ = source.GetHeight();
    textureWidth_ = static_cast<int>(std::bit_ceil(static_cast<unsigned>(width_)));
    textureHeight_ = static_cast<int>(std::bit_ceil(static_cast<unsigned>(height_)));
    format_ = source.GetFormat();
}

// The maker that was in place before is kept so that the destructor can reinstate it.
ScopedMemoryPages::ScopedMemoryPages()
    : previous_(SetPlainTextureMaker([]() -> std::unique_ptr<PlainTexture> {
        return std::make_unique<MemoryPageTexture>();
    }))
{
}

ScopedMemoryPages::~ScopedMemoryPages()
{
    SetPlainTextureMaker(previous_);
}

std::string MakePng(int width, int height)
{
    return MakePng(width, height, std::vector<std::uint32_t>(static_cast<size_t>(width) * height, 0));
}

// libpng writes into bytes through the callback, which appends each chunk it is given. pixels must
// hold at least width * height values.
std::string MakePng(int width, int height, const std::vector<std::uint32_t>& pixels)
{
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(width) * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = pixels[static_cast<size_t>(y) * width + x];
            png_byte* out = &row[static_cast<size_t>(x) * 4];
            // Unpacks 0xAARRGGBB into PNG's R, G, B, A byte order, so 0x80FF0000 becomes FF 00 00
            // 80.
            out[0] = static_cast<png_byte>(pixel >> 16);
            out[1] = static_cast<png_byte>(pixel >> 8);
            out[2] = static_cast<png_byte>(pixel);
            out[3] = static_cast<png_byte>(pixel >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// The page is a transparent PNG of the given size, and the font is named Test.
std::unique_ptr<Font> MakeFont(const std::string& archive, int pageWidth, int pageHeight)
{
    const std::string png = MakePng(pageWidth, pageHeight);
    MemoryStream archiveStream(archive.data(), static_cast<int>(archive.size()), 0);
    MemoryStream pageStream(png.data(), static_cast<int>(png.size()), 0);
    return std::make_unique<Font>(archiveStream, pageStream, "Test");
}

// FontArchive("X") gives "\"Zobrel::Font\" {\n\nCharacters [\nX]\n}\n". An empty characters or
// pairs string leaves its whole list out.
std::string FontArchive(const std::string& characters, const std::string& pairs, const std::string& fields)
{
    std::string text = "\"Zobrel::Font\" {\n" + fields + "\n";
    if (!characters.empty())
        text += "Characters [\n" + characters + "]\n";
    if (!pairs.empty())
        text += "Pairs [\n" + pairs + "]\n";
    return text + "}\n";
}

// %g drops trailing zeros, so 16.0f prints as 16 and 0.5f prints as 0.5.
std::string Glyph(int code, float x, float y, float width, float height, float before, float after, int page)
{
    return Sprintf("\"Zobrel::FontChar\" { CharCode %d TexPosition [ %g %g ] TexSize [ %g %g ] "
                   "ACWidths [ %g %g ] TextureIndex %d }\n",
                   code, x, y, width, height, before, after, page);
}

std::string Pair(int left, int right, float delta)
{
    return Sprintf("\"Zobrel::FontCharPair\" { CharCodeL %d CharCodeR %d Delta %g }\n", left, right, delta);
}

} // namespace RenderTest
