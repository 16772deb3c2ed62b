#pragma once

#include "Common/Core/Vector2.h"
#include "Common/Objects/Object.h"
#include "Common/Render/FontChar.h"
#include "Common/Render/FontCharCollection.h"
#include "Common/Render/FontCharPair.h"
#include "Common/Render/FontCharPairCollection.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Zobrel {

class MemoryTexture;
class Stream;
class Texture;

// A bitmap font: glyphs on one or more page images, with kerning. Character
// codes are UTF-16 units. Fonts are made by the font system only.
class Font : public AbstractRTTIClass<Font, Object> {
public:
    // Loads "<path>.png", "<path>01.png", ... and the archive "<path>.fnt".
    explicit Font(const std::string& path);
    // The same from memory: one PNG page and an archive. `name` only labels
    // the font in error messages.
    Font(Stream& archive, Stream& pageImage, const std::string& name);
    // The same with the page image already decoded; the page's device
    // texture may take over the image's level memory.
    Font(Stream& archive, MemoryTexture&& pageImage, const std::string& name);
    ~Font() override;

    static void RegisterProperties();

    float GetResolutionFactor() const { return resolutionFactor; }
    void SetResolutionFactor(float value) { resolutionFactor = value; }
    std::string GetAbout() const { return about; }
    void SetAbout(std::string value) { about = std::move(value); }

    const FontChar& GetChar(char16_t code) const;
    bool HasChar(char16_t code) const;
    float GetKerning(char16_t previous, char16_t code) const;
    float GetCharAdvance(char16_t code, float scale) const;
    void MeasureString(Vector2& size, const std::u16string& text, float scale) const;
    int FindLineBreak(int start, float maxWidth, const std::u16string& text, float scale) const;
    int SkipLineBreak(int index, const std::u16string& text) const;
    float CalcTextHeight(
        const std::u16string& text, float maxWidth, float lineHeight, float lineSpacing) const;

    // The page image of glyphs with that "TextureIndex", or null.
    Texture* GetPage(int index) const;
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    const std::string& GetName() const { return name_; }

    FontCharPairCollection pairs;
    FontCharCollection characters;
    float resolutionFactor = 1.0f;
    std::string about;

private:
    struct KerningEntry {
        char16_t right;
        float delta;
    };
    using GlyphPage = std::array<const FontChar*, 256>;

    friend class FontCharCollection;
    friend class FontCharPairCollection;

    void LoadPages(const std::string& path);
    void ReadArchive(Stream& stream, const std::string& sourceName);
    void BuildGlyphTables();
    float AdvanceOf(const FontChar& glyph, char16_t previous, float scale) const;
    void OnCharacterAdded(FontChar& glyph);
    void OnPairAdded(FontCharPair& pair);

    std::string name_;
    std::vector<std::unique_ptr<Texture>> pages_;
    std::array<std::unique_ptr<GlyphPage>, 256> glyphPages_;
    std::vector<std::vector<KerningEntry>> kerningLists_;
    FontChar defaultGlyph_;
};

template <> inline constexpr const char* RegisteredClassName<Font> = "Zobrel::Font";

// Registers the font classes, so that font archives can name them.
void RegisterFontClasses();

} // namespace Zobrel
