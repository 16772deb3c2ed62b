/*
 * Decodes a PNG held in memory into the single level of a MemoryTexture. libpng pulls bytes
 * through ReadFromSource from a PngSource cursor, reports errors to OnPngError, which is fatal,
 * and warnings to the debug output. ReadPngImage checks the signature, reads the header, asks for
 * the engine's pixel layout, picks the format, allocates the level and then lets libpng write each
 * row straight into it. PngReadSession frees libpng's structures on every way out.
 */
#include "Common/Core/DebugOutput.h"
#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/Render/ImageReading.h"
#include "Common/Render/MemoryTexture.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace Zobrel::Detail {

namespace {

    constexpr int PNG_SIGNATURE_SIZE = 8;

    struct PngSource {
        const std::uint8_t* data;
        size_t size;
        size_t position;
    };

    // libpng needs its error handler not to return; this one ends in the fatal path.
    [[noreturn]] void OnPngError(png_structp, png_const_charp message)
    {
        PanicErrorString(__FILE__, __LINE__,
            Sprintf("Zobrel::Detail::PngPostDecoder(): encountered libpng error: \"%s\"", message));
    }

    void OnPngWarning(png_structp, png_const_charp message)
    {
        DebugPrintString(Sprintf("Encountered libpng warning: \"%s\"\n", message));
    }

    // Comparing with the bytes left instead of adding count to position cannot overflow: with size
    // 100 and position 96, a request for 8 fails because only 4 remain.
    void ReadFromSource(png_structp png, png_bytep target, size_t count)
    {
        auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
        if (count > source->size - source->position)
            png_error(png, "Read Error");
        std::memcpy(target, source->data + source->position, count);
        source->position += count;
    }

    // Owns libpng's structures, so that they are freed however decoding
    // ends.
    class PngReadSession {
    public:
        PngReadSession()
        {
            png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
            if (!png_)
                PanicError(__FILE__, __LINE__, "Failed to initialize PNG decoder");
            info_ = png_create_info_struct(png_);
            if (!info_)
                PanicError(__FILE__, __LINE__, "Failed to initialize PNG decoder");
        }
        // When the info structure could not be made, only the read structure is destroyed.
        ~PngReadSession() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
        PngReadSession(const PngReadSession&) = delete;
        PngReadSession& operator=(const PngReadSession&) = delete;

        png_structp png() const { return png_; }
        png_infop info() const { return info_; }

    private:
        png_structp png_ = nullptr;
        png_infop info_ = nullptr;
    };

    // 8-bit channels whatever the file holds, palettes expanded to RGB or
    // RGBA, and channels in the engine's order (blue, green, red, alpha), so
    // that rows decode straight into the level data.
    void RequestEngineLayout(png_structp png)
    {
        png_set_strip_16(png);
        png_set_packing(png);
        png_set_expand(png);
        png_set_bgr(png);
        png_set_interlace_handling(png);
    }

    const char* ColorTypeName(int colorType)
    {
        switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
            return "grey";
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return "grey with alpha";
        case PNG_COLOR_TYPE_PALETTE:
            return "palette";
        }
        return "unknown";
    }

    TextureFormat FormatOfColorType(int colorType, const std::string& sourceName)
    {
        switch (colorType) {
        case PNG_COLOR_TYPE_RGB:
            return TEXTURE_FORMAT_R8G8B8;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return TEXTURE_FORMAT_A8R8G8B8;
        }
        // The author has to find the image among many and convert it.
        PanicErrorString(__FILE__, __LINE__,
            Sprintf("Unsupported PNG color type %d (%s): %s", colorType, ColorTypeName(colorType), sourceName.c_str()));
    }

} // namespace

void ReadPngImage(const std::uint8_t* data, int size, MemoryTexture& texture, const std::string& sourceName)
{
    // Anything shorter than the 8-byte signature is refused before libpng is set up.
    if (size < PNG_SIGNATURE_SIZE || png_sig_cmp(data, 0, PNG_SIGNATURE_SIZE) != 0)
        PanicError(__FILE__, __LINE__, "Invalid PNG header");

    PngReadSession session;
    PngSource source { data, size_t(size), 0 };
    png_set_read_fn(session.png(), &source, ReadFromSource);
    png_read_info(session.png(), session.info());
    RequestEngineLayout(session.png());
    png_read_update_info(session.png(), session.info());

    const TextureFormat format = FormatOfColorType(png_get_color_type(session.png(), session.info()), sourceName);
    const int width = HeaderFieldToInt(png_get_image_width(session.png(), session.info()));
    const int height = HeaderFieldToInt(png_get_image_height(session.png(), session.info()));
    // The level is left unfilled because png_read_image writes every row.
    AllocateForReading(texture, width, height, format, 1);
    const size_t rowBytes = png_get_rowbytes(session.png(), session.info());
    // Rows go straight into the level, so libpng's row size must equal the pitch: a 10-pixel RGB
    // with alpha row is 40 bytes.
    if (size_t(texture.GetPitch()) != rowBytes)
        PanicErrorString(__FILE__, __LINE__,
            Sprintf("Zobrel::Detail::ReadPngImage(): rows of %zu bytes do not fit a pitch of %d", rowBytes,
                texture.GetPitch()));

    // Row y starts y times the pitch into level 0: with a pitch of 40, row 3 starts at byte 120.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = texture.GetLevelData(0) + size_t(y) * size_t(texture.GetPitch());
    png_read_image(session.png(), rows.data());
    // Reads the chunks after the image data without keeping them; a file cut short here still ends
    // in the fatal error path.
    png_read_end(session.png(), nullptr);
}

} // namespace Zobrel::Detail
