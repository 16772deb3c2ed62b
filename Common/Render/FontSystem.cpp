/*
 * Finds fonts by case-insensitive name, loads them from the bundles on first request and keeps
 * them in a map that owns them. The default font is settled on its first request: the bundled
 * "Default" font if one exists, otherwise a font built from embedded archive and page bytes.
 * Decoding that page can be started early on a std::async thread. Its result travels through a
 * future that CreateSystemFont consumes, blocking if decoding has not finished. Cleanup clears the
 * cached pointers before deleting the fonts they point into.
 */
#include "Common/Render/FontSystem.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/MainThreadWait.h"
#include "Common/Core/Paths.h"
#include "Common/Core/Strings.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Render/Font.h"
#include "Common/Render/ImageType.h"
#include "Common/Render/MemoryTexture.h"
#include "Common/Render/SystemFontData.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/MemoryStream.h"

#include <new>

namespace Zobrel {

namespace {

constexpr const char* SYSTEM_FONT_KEY = "<systemfont>";

MemoryStream OpenEmbedded(Detail::EmbeddedBytes bytes)
{
    return MemoryStream(bytes.data, static_cast<int>(bytes.size), 0);
}

std::unique_ptr<MemoryTexture> DecodeSystemFontPage()
{
    MemoryStream page = OpenEmbedded(Detail::GetSystemFontPage());
    auto image = std::make_unique<MemoryTexture>();
    image->LoadFromStream(page, IMAGE_TYPE_PNG);
    // BuildMipLevels panics unless the PNG decodes to a single A8R8G8B8 level.
    image->BuildMipLevels();
    return image;
}

// On its own thread: running out of memory there is reported as the fatal
// error it is, not carried over to whichever frame first draws text.
std::unique_ptr<MemoryTexture> DecodeSystemFontPageAhead()
{
    try {
        return DecodeSystemFontPage();
    } catch (const std::bad_alloc&) {
        PanicError(__FILE__, __LINE__, "Zobrel::FontSystem: not enough memory for the built-in font");
    }
}

} // namespace

FontSystem::FontSystem() = default;

FontSystem::~FontSystem() { Cleanup(); }

FontSystem* FontSystem::GetInstance() { return SubSystemSingleton<FontSystem>::Instance(); }

Font* FontSystem::GetFont(const std::string& name)
{
    // An empty name skips the lookup and goes straight to the default font.
    if (!name.empty()) {
        if (Font* font = FindOrLoadFont(name))
            return font;
    }
    return GetDefaultFont();
}

Font* FontSystem::FindOrLoadFont(const std::string& name)
{
    // The cache key is lower-cased, so "Arial" and "arial" share one entry, while the file path
    // keeps the name as given.
    const std::string key = LowerCase(name);
    if (auto found = fonts_.find(key); found != fonts_.end())
        return found->second.get();

    const std::string path = ConcatPaths(fontFolder_, name);
    if (!FontFileExists(path))
        return nullptr;
    auto font = std::make_unique<Font>(path);
    Font* loaded = font.get();
    fonts_[key] = std::move(font);
    return loaded;
}

Font* FontSystem::GetDefaultFont()
{
    // Settled once; Cleanup clears it so that the next request resolves it again.
    if (!defaultFont_) {
        defaultFont_ = FindOrLoadFont("Default");
        if (!defaultFont_)
            defaultFont_ = CreateSystemFont();
    }
    return defaultFont_;
}

Font* FontSystem::CreateSystemFont()
{
    // Stored in fonts_ under its own key, so Cleanup deletes it with the other fonts.
    if (!systemFont_) {
        MemoryStream archive = OpenEmbedded(Detail::GetSystemFontArchive());
        // The future is valid only if PrepareDefaultFont started a decode. Its get() consumes it,
        // and decoding happens here otherwise.
        const std::unique_ptr<MemoryTexture> page
            = systemPage_.valid() ? TakeSystemPage() : DecodeSystemFontPage();
        auto font = std::make_unique<Font>(archive, std::move(*page), SYSTEM_FONT_KEY);
        systemFont_ = font.get();
        fonts_[SYSTEM_FONT_KEY] = std::move(font);
    }
    return systemFont_;
}

std::unique_ptr<MemoryTexture> FontSystem::TakeSystemPage()
{
    // The guard is held over the blocking get() in case decoding has not finished yet.
    const MainThreadWait waiting;
    return systemPage_.get();
}

void FontSystem::PrepareDefaultFont()
{
    // Starts a decode only when none is pending and the built-in font will actually be needed;
    // otherwise the decoded page would go unused.
    if (!defaultFont_ && !systemFont_ && !systemPage_.valid()
        && !FontFileExists(ConcatPaths(fontFolder_, "Default")))
        systemPage_ = std::async(std::launch::async, DecodeSystemFontPageAhead);
}

bool FontSystem::FontFileExists(const std::string& path) const
{
    return BundleSystem::GetInstance()->PathExists(path + ".fnt", FIND_FILE);
}

void FontSystem::MeasureString(Vector2& size, const std::u16string& text, const Font* font, float scale)
{
    if (!font)
        font = GetDefaultFont();
    if (!font)
        PanicError(__FILE__, __LINE__, "Zobrel::FontSystem.MeasureString(): no font to measure with");
    font->MeasureString(size, text, scale);
}

float FontSystem::CalcTextHeight(
    const std::u16string& text, float maxWidth, const Font* font, float lineHeight)
{
    if (!font)
        font = GetDefaultFont();
    // Line spacing is always 0 here.
    return font->CalcTextHeight(text, maxWidth, lineHeight, 0.0f);
}

void FontSystem::Cleanup()
{
    // The pointers are cleared first because they point into fonts_, which the next line empties;
    // a pending systemPage_ is left as it is.
    defaultFont_ = nullptr;
    systemFont_ = nullptr;
    fonts_.clear();
}

} // namespace Zobrel
