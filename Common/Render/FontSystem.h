#pragma once

#include "Common/Core/Vector2.h"

#include <future>
#include <map>
#include <memory>
#include <string>

namespace Zobrel {

class Font;
class MemoryTexture;

// Loads fonts by name on first use ("Fonts/" + name + ".fnt" with its page
// images), keeps them, and provides the default font: the font "Default", or
// else the font built into the program, "<systemfont>".
class FontSystem {
public:
    FontSystem();
    ~FontSystem();
    FontSystem(const FontSystem&) = delete;
    FontSystem& operator=(const FontSystem&) = delete;

    static FontSystem* GetInstance();

    // The named font, or the default font when the name is empty or names
    // no font file.
    Font* GetFont(const std::string& name);
    // The cached or newly loaded font of the name; null when there is no
    // such file. A missing file is not remembered, so a bundle mounted later
    // is searched on the next request.
    Font* FindOrLoadFont(const std::string& name);
    Font* GetDefaultFont();
    Font* CreateSystemFont();
    // Starts decoding the built-in font's page image on another thread when
    // the bundles hold no "Default" font, so that the first text drawn in
    // the built-in font need not wait for it. Start-up calls it once the
    // game's bundles are mounted.
    void PrepareDefaultFont();

    // Font::MeasureString with the given font, or the default font for null.
    void MeasureString(Vector2& size, const std::u16string& text, const Font* font, float scale);
    float CalcTextHeight(const std::u16string& text, float maxWidth, const Font* font, float lineHeight);

    // Deletes every font and forgets the default and built-in ones.
    void Cleanup();

private:
    // Whether the bundles hold "<path>.fnt".
    bool FontFileExists(const std::string& path) const;
    // The page decoded ahead; waits for it when it is not ready yet.
    std::unique_ptr<MemoryTexture> TakeSystemPage();

    std::string fontFolder_ = "Fonts/";
    // Keyed by the lower-cased name.
    std::map<std::string, std::unique_ptr<Font>> fonts_;
    Font* defaultFont_ = nullptr;
    Font* systemFont_ = nullptr;
    // The built-in font's page being decoded ahead of its first use.
    std::future<std::unique_ptr<MemoryTexture>> systemPage_;
};

} // namespace Zobrel
