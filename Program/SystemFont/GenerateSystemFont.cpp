// Builds the font that the program carries inside itself: renders DejaVu Sans
// through FreeType into one page image and writes the matching font archive.
// Run by hand through the "generate" script beside this file; the build only
// embeds the two files it writes.
//
//   GenerateSystemFont <font.ttf> <out.fnt> <out.png>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Every glyph cell is this tall; a text drawn at size s is s units tall.
constexpr int CELL_HEIGHT = 72;
// Room around each glyph so that filtering and mip levels do not bleed.
constexpr int PADDING = 4;
constexpr int PAGE_WIDTH = 1024;
constexpr int MAX_PAGE_HEIGHT = 1024;

struct Glyph
{
    unsigned code = 0;
    int width = 0;               // ink width in pixels (at least 1)
    float before = 0, after = 0; // space before and after the ink
    int x = 0, y = 0;            // top-left of the cell on the page
    std::vector<std::uint8_t> coverage; // width x CELL_HEIGHT
};

std::vector<unsigned> CharacterSet()
{
    std::vector<unsigned> codes;
    for (unsigned c = 32; c <= 126; ++c)
        codes.push_back(c);
    for (unsigned c = 160; c <= 255; ++c)
        codes.push_back(c);
    // The printable extras of the Western Windows code page: quotes, dashes,
    // the euro sign and friends, which game texts use freely.
    for (unsigned c : {338u, 339u, 352u, 353u, 376u, 381u, 382u, 402u, 710u, 732u, 8211u, 8212u,
                       8216u, 8217u, 8218u, 8220u, 8221u, 8222u, 8224u, 8225u, 8226u, 8230u,
                       8240u, 8249u, 8250u, 8364u, 8482u})
        codes.push_back(c);
    return codes;
}

[[noreturn]] void Fail(const std::string& text)
{
    std::fprintf(stderr, "GenerateSystemFont: %s\n", text.c_str());
    std::exit(1);
}

// The largest pixel size whose ascender and descender fit the cell.
int ChoosePixelSize(FT_Face face, int& baseline)
{
    for (int size = CELL_HEIGHT; size > 8; --size)
    {
        FT_Set_Pixel_Sizes(face, 0, size);
        const int ascender = static_cast<int>(std::ceil(face->size->metrics.ascender / 64.0));
        const int descender = static_cast<int>(std::ceil(-face->size->metrics.descender / 64.0));
        if (ascender + descender <= CELL_HEIGHT)
        {
            baseline = ascender + (CELL_HEIGHT - ascender - descender) / 2;
            return size;
        }
    }
    Fail("no pixel size fits the cell");
}

Glyph RenderGlyph(FT_Face face, unsigned code, int baseline)
{
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0)
        Fail("the font has no glyph for code " + std::to_string(code));
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
        Fail("cannot render code " + std::to_string(code));

    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    Glyph glyph;
    glyph.code = code;
    glyph.width = std::max<int>(static_cast<int>(bitmap.width), 1);
    const float advance = slot->advance.x / 64.0f;
    glyph.before = static_cast<float>(slot->bitmap_left);
    glyph.after = advance - glyph.before - static_cast<float>(glyph.width);
    glyph.coverage.assign(static_cast<std::size_t>(glyph.width) * CELL_HEIGHT, 0);

    const int top = baseline - slot->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row)
    {
        const int y = top + static_cast<int>(row);
        if (y < 0 || y >= CELL_HEIGHT)
            continue; // ink beyond the cell is clipped
        const std::uint8_t* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column)
            glyph.coverage[static_cast<std::size_t>(y) * glyph.width + column] = source[column];
    }
    return glyph;
}

// Shelf packing, left to right and top to bottom; answers the page height.
int PlaceGlyphs(std::vector<Glyph>& glyphs)
{
    int x = PADDING, y = PADDING;
    for (Glyph& glyph : glyphs)
    {
        if (x + glyph.width + PADDING > PAGE_WIDTH)
        {
            x = PADDING;
            y += CELL_HEIGHT + PADDING;
        }
        glyph.x = x;
        glyph.y = y;
        x += glyph.width + PADDING;
    }
    const int height = y + CELL_HEIGHT + PADDING;
    if (height > MAX_PAGE_HEIGHT)
        Fail("the glyphs do not fit one page");
    return height;
}

void WritePage(const std::vector<Glyph>& glyphs, int height, const char* path)
{
    // White ink whose alpha is the coverage, so that vertex colours tint it.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(PAGE_WIDTH) * height * 4, 0);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
    for (const Glyph& glyph : glyphs)
        for (int row = 0; row < CELL_HEIGHT; ++row)
            for (int column = 0; column < glyph.width; ++column)
            {
                const std::size_t target =
                    (static_cast<std::size_t>(glyph.y + row) * PAGE_WIDTH + glyph.x + column) * 4;
                pixels[target + 3] = glyph.coverage[static_cast<std::size_t>(row) * glyph.width + column];
            }

    FILE* file = std::fopen(path, "wb");
    if (!file)
        Fail(std::string("cannot write ") + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        Fail("libpng failed");
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, PAGE_WIDTH, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < height; ++row)
        png_write_row(png, pixels.data() + static_cast<std::size_t>(row) * PAGE_WIDTH * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

std::string Float(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%0.5f", value);
    return text;
}

// The text archive form the engine's writer produces: CR LF line ends, one
// TAB per level, and the trailing zero byte that ends an embedded text.
void WriteArchive(const std::vector<Glyph>& glyphs, const char* path)
{
    std::string text = "\"Zobrel::Font\" {\r\n\tCharacters [\r\n";
    for (const Glyph& glyph : glyphs)
    {
        text += "\t\t\"Zobrel::FontChar\" {\r\n";
        text += "\t\t\tCharCode " + std::to_string(glyph.code) + "\r\n";
        text += "\t\t\tTexPosition [ " + Float(static_cast<float>(glyph.x)) + " " +
                Float(static_cast<float>(glyph.y)) + " ]\r\n";
        text += "\t\t\tTexSize [ " + Float(static_cast<float>(glyph.width)) + " " +
                Float(static_cast<float>(CELL_HEIGHT)) + " ]\r\n";
        text += "\t\t\tACWidths [ " + Float(glyph.before) + " " + Float(glyph.after) + " ]\r\n";
        text += "\t\t}\r\n";
    }
    text += "\t]\r\n}\r\n";
    text.push_back('\0');

    FILE* file = std::fopen(path, "wb");
    if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size())
        Fail(std::string("cannot write ") + path);
    std::fclose(file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        Fail("usage: GenerateSystemFont <font.ttf> <out.fnt> <out.png>");

    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0)
        Fail(std::string("cannot open ") + argv[1]);

    int baseline = 0;
    ChoosePixelSize(face, baseline);
    std::vector<Glyph> glyphs;
    for (unsigned code : CharacterSet())
        glyphs.push_back(RenderGlyph(face, code, baseline));

    const int height = PlaceGlyphs(glyphs);
    WritePage(glyphs, height, argv[3]);
    WriteArchive(glyphs, argv[2]);
    std::printf("%zu glyphs on a %d x %d page\n", glyphs.size(), PAGE_WIDTH, height);

    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
