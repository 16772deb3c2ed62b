/*
 * Builds a font from page textures and an archive of characters and kerning pairs, then answers
 * glyph, kerning and text-layout questions. Pages load first, either from files found through the
 * atlas table or from one uploaded image. The archive, binary or text, fills the characters and
 * pairs collections, and BuildGlyphTables then indexes them for lookup. Glyph lookup goes through
 * a 256-entry table for each high byte of the code, and kerning through one list per character.
 * Measuring, line breaking and text height all sum advances through AdvanceOf, so they agree on
 * widths.
 */
#include "Common/Render/Font.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/Objects/ArchiveKind.h"
#include "Common/Objects/IBinaryArchive.h"
#include "Common/Objects/ITextArchive.h"
#include "Common/Objects/PropertyRegistration.h"
#include "Common/Render/ImageType.h"
#include "Common/Render/MemoryTexture.h"
#include "Common/Render/PlainTexture.h"
#include "Common/Render/PlainTextureMaker.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/FileStream.h"

namespace Zobrel {

namespace {

constexpr char16_t LINE_FEED = u'\n';
constexpr char16_t SPACE = u' ';

// A page image by its ".png" name, wherever the atlas table puts it and in
// whichever image format it was stored; null when there is none.
std::unique_ptr<Texture> LoadPageFile(const std::string& imageName)
{
    // The atlas entry names the file that holds the image; when no path is found for it, there is
    // no page, which ends the search for pages.
    const TextureAtlasEntry entry = BundleSystem::GetInstance()->FindAtlasEntry(imageName);
    std::string path;
    if (!FindTextureFile(entry.textureFile, path))
        return nullptr;
    std::unique_ptr<PlainTexture> page = MakePlainTexture();
    page->LoadFromFile(path);
    return page;
}

std::unique_ptr<Texture> UploadPage(MemoryTexture&& image)
{
    std::unique_ptr<PlainTexture> page = MakePlainTexture();
    page->UploadTakingLevels(std::move(image), PlainTexture::UPLOAD_MIPMAPS);
    return page;
}

std::unique_ptr<MemoryTexture> DecodePng(Stream& image)
{
    auto decoded = std::make_unique<MemoryTexture>();
    decoded->LoadFromStream(image, IMAGE_TYPE_PNG);
    return decoded;
}

} // namespace

void RegisterFontClasses() { RegisterClasses<Font, FontChar, FontCharPair>(); }

void Font::RegisterProperties()
{
    RegisterProperty<Font, float>("ResolutionFactor", &Font::GetResolutionFactor, &Font::SetResolutionFactor);
    // Registration order is archive order: ResolutionFactor precedes Characters, which
    // OnCharacterAdded scales by it, and Characters precede Pairs, which OnPairAdded looks up
    // among them.
    RegisterCollection<Font, FontCharCollection>("Characters", &Font::characters);
    RegisterCollection<Font, FontCharPairCollection>("Pairs", &Font::pairs);
    RegisterProperty<Font, std::string>("About", &Font::GetAbout, &Font::SetAbout);
}

Font::Font(const std::string& path)
    : pairs(this)
    , characters(this)
    , name_(path)
{
    // Pages come first: OnCharacterAdded resolves glyph page indices against pages_ and fails on a
    // missing one.
    LoadPages(path);
    const std::string archivePath = path + ".fnt";
    // The archive is optional; without it the font has no characters, and every lookup gives the
    // default glyph.
    if (BundleSystem::GetInstance()->PathExists(archivePath, FIND_FILE)) {
        FileStream stream(archivePath, OPEN_READ | OPEN_THROUGH);
        ReadArchive(stream, archivePath);
    }
    BuildGlyphTables();
}

Font::Font(Stream& archive, Stream& pageImage, const std::string& name)
    : Font(archive, std::move(*DecodePng(pageImage)), name)
{
}

Font::Font(Stream& archive, MemoryTexture&& pageImage, const std::string& name)
    : pairs(this)
    , characters(this)
    , name_(name)
{
    pages_.push_back(UploadPage(std::move(pageImage)));
    ReadArchive(archive, "");
    BuildGlyphTables();
}

Font::~Font()
{
    characters.Clear();
    pairs.Clear();
}

void Font::LoadPages(const std::string& path)
{
    for (int page = 0;; ++page) {
        // Page 0 is path + ".png", and later pages add a two-digit number: "ui/title" gives
        // "ui/title.png", then "ui/title01.png", and so on until the first missing one.
        const std::string image = page == 0 ? path + ".png" : Sprintf("%s%02d.png", path.c_str(), page);
        std::unique_ptr<Texture> texture = LoadPageFile(image);
        if (!texture)
            return;
        pages_.push_back(std::move(texture));
    }
}

void Font::ReadArchive(Stream& stream, const std::string& sourceName)
{
    // The stream is probed for its archive kind, so one loader takes both binary and text fonts.
    if (IsBinaryArchive(stream)) {
        IBinaryArchive archive(stream, sourceName);
        Read(archive);
    } else {
        ITextArchive archive(stream, sourceName);
        Read(archive);
    }
}

Texture* Font::GetPage(int index) const
{
    if (index < 0 || index >= static_cast<int>(pages_.size()))
        return nullptr;
    return pages_[index].get();
}

void Font::OnCharacterAdded(FontChar& glyph)
{
    const Texture* page = GetPage(glyph.textureIndex);
    if (!page)
        PanicErrorString(__FILE__, __LINE__,
            Sprintf("Font \"%s\": character %d refers to missing page %d", name_.c_str(), glyph.charCode,
                glyph.textureIndex));
    // Coordinates are relative to the image; drawing maps them into the
    // padded texture.
    glyph.ConvertToPageUnits(static_cast<float>(page->GetWidth()), static_cast<float>(page->GetHeight()),
        page->GetScaleX() * resolutionFactor, page->GetScaleY() * resolutionFactor);
}

void Font::OnPairAdded(FontCharPair& pair)
{
    for (int i = 0; i < characters.GetCount(); ++i) {
        const FontChar* glyph = characters.Get(i);
        // The first character with the right-hand code sets the scale; a pair whose right
        // character is absent is fatal.
        if (glyph->charCode == pair.charCodeR) {
            pair.delta *= glyph->inverseHeight;
            return;
        }
    }
    PanicErrorString(__FILE__, __LINE__, Sprintf("Invalid character code: %d", pair.charCodeR));
}

void Font::BuildGlyphTables()
{
    for (auto& page : glyphPages_)
        page.reset();
    const int count = characters.GetCount();
    for (int i = 0; i < count; ++i) {
        const FontChar* glyph = characters.Get(i);
        // Each code splits into a high byte that chooses a 256-slot page and a low byte that
        // chooses the slot: 0x0141 lands in page 1, slot 0x41. A later character with the same
        // code replaces an earlier one.
        std::unique_ptr<GlyphPage>& page = glyphPages_[glyph->charCode >> 8];
        if (!page) {
            page = std::make_unique<GlyphPage>();
            page->fill(nullptr);
        }
        (*page)[glyph->charCode & 0xFF] = glyph;
    }

    // kerningLists_[i] belongs to the i-th character; GetKerning reaches it through the glyph's
    // index field, so the two must agree. Building costs the number of characters times the number
    // of pairs.
    kerningLists_.assign(count, {});
    for (int i = 0; i < count; ++i) {
        const char16_t left = characters.Get(i)->charCode;
        for (int p = 0; p < pairs.GetCount(); ++p) {
            const FontCharPair* pair = pairs.Get(p);
            if (pair->charCodeL == left)
                kerningLists_[i].push_back({ pair->charCodeR, pair->delta });
        }
    }
}

const FontChar& Font::GetChar(char16_t code) const
{
    const GlyphPage* page = glyphPages_[code >> 8].get();
    if (page) {
        if (const FontChar* glyph = (*page)[code & 0xFF])
            return *glyph;
    }
    return defaultGlyph_;
}

bool Font::HasChar(char16_t code) const { return GetChar(code).charCode != 0; }

float Font::GetKerning(char16_t previous, char16_t code) const
{
    const FontChar& left = GetChar(previous);
    // An unknown left character, or an index outside the lists, gives no kerning; otherwise the
    // first entry for the right code wins.
    if (left.charCode == 0 || left.index < 0 || left.index >= static_cast<int>(kerningLists_.size()))
        return 0.0f;
    for (const KerningEntry& entry : kerningLists_[left.index])
        if (entry.right == code)
            return entry.delta;
    return 0.0f;
}

float Font::GetCharAdvance(char16_t code, float scale) const
{
    const FontChar& glyph = GetChar(code);
    // No kerning here, unlike AdvanceOf: widths 2 + 10 + 1 at scale 2 give 26.
    return (glyph.acWidths.x + glyph.glyphSize.x + glyph.acWidths.y) * scale;
}

// The advance of a glyph after `previous` (0: none), summed in the order the
// measuring and line breaking agree on.
float Font::AdvanceOf(const FontChar& glyph, char16_t previous, float scale) const
{
    const float kerning = previous != 0 ? GetKerning(previous, glyph.charCode) : 0.0f;
    return (glyph.acWidths.x + kerning + glyph.glyphSize.x + glyph.acWidths.y) * scale;
}

void Font::MeasureString(Vector2& size, const std::u16string& text, float scale) const
{
    size = Vector2(0.0f, scale);
    char16_t previous = 0;
    for (char16_t code : text) {
        const FontChar& glyph = GetChar(code);
        size.x += AdvanceOf(glyph, previous, scale);
        // The found glyph's code is kept rather than the raw one, so a character without a glyph
        // passes the default glyph's code to the next kerning lookup.
        previous = glyph.charCode;
    }
}

// A line always takes at least one character, also when the width leaves no
// room at all: callers loop until the text is used up.
int Font::FindLineBreak(int start, float maxWidth, const std::u16string& text, float scale) const
{
    const int length = static_cast<int>(text.size());
    int i = start;
    int lineBreak = 0;
    float sum = 0.0f;
    // With advances of 10 and no kerning, at maxWidth 25, "ab cd" read from 0 takes a, b and the
    // space (sum 30), stops, and returns the space at 2; read from 3, it reaches the end at sum 20
    // and returns 5.
    while ((sum < maxWidth || i == start) && i < length) {
        const char16_t code = text[i];
        if (code == SPACE)
            lineBreak = i;
        if (code == LINE_FEED) {
            lineBreak = i;
            break;
        }
        // Kerning against the previous character also applies to the first character of a line.
        const char16_t previous = i > 0 ? GetChar(text[i - 1]).charCode : 0;
        sum += AdvanceOf(GetChar(code), previous, scale);
        ++i;
    }
    if (i >= length && sum <= maxWidth)
        return length;
    if (lineBreak > 0)
        return lineBreak;
    // Without a space, the character that overflowed goes back to the next line unless it is the
    // only one: "abcd" at width 25 gives 2.
    return i > start + 1 ? i - 1 : i;
}

int Font::SkipLineBreak(int index, const std::u16string& text) const
{
    const int length = static_cast<int>(text.size());
    if (index < length && text[index] == LINE_FEED)
        ++index;
    while (index < length && text[index] == SPACE)
        ++index;
    // A result of 0 means the text is used up; CalcTextHeight stops on it.
    return index < length ? index : 0;
}

float Font::CalcTextHeight(
    const std::u16string& text, float maxWidth, float lineHeight, float lineSpacing) const
{
    if (text.empty())
        return 0.0f;
    float height = lineHeight;
    int i = 0;
    for (;;) {
        // lineHeight also serves as the glyph scale when breaking; each further line adds
        // lineHeight plus lineSpacing, so the "ab cd" example above takes two lines.
        i = SkipLineBreak(FindLineBreak(i, maxWidth, text, lineHeight), text);
        if (i == 0)
            return height;
        height += lineHeight + lineSpacing;
    }
}

} // namespace Zobrel
