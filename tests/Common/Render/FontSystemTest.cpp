/*
 * Exercises FontSystem over a BundleSystem with nothing mounted, so the built-in font is the only
 * one available. SetUp registers the font classes and creates the bundle system before the font
 * system, and TearDown destroys them in reverse order. The tests check that the default font, the
 * empty name and CreateSystemFont all give the same font. They also check that unknown names fall
 * back without being cached, and the built-in font's coverage and single mipmapped page. Finally,
 * Cleanup and PrepareDefaultFont must rebuild an equal font, and text height must use no line
 * spacing.
 */
#include "FontTestSupport.h"

#include "Common/Core/SubSystemSingleton.h"
#include "Common/Render/FontSystem.h"
#include "Common/Storage/BundleSystem.h"

#include <gtest/gtest.h>

using namespace Zobrel;
using namespace RenderTest;

namespace {

// A font system over a bundle system with nothing mounted: no font file
// exists, so every default is the built-in font.
class FontSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterFontClasses();
        SubSystemSingleton<BundleSystem>::Create();
        SubSystemSingleton<FontSystem>::Create();
        fonts = FontSystem::GetInstance();
    }
    void TearDown() override
    {
        SubSystemSingleton<FontSystem>::Destroy();
        SubSystemSingleton<BundleSystem>::Destroy();
    }

    ScopedMemoryPages pages;
    FontSystem* fonts = nullptr;
};

TEST_F(FontSystemTest, WithoutDefaultFileTheBuiltInFontIsTheDefault)
{
    Font* font = fonts->GetFont("");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font, fonts->GetDefaultFont());
    EXPECT_EQ(font, fonts->CreateSystemFont());
    EXPECT_EQ(font->GetName(), "<systemfont>");
    EXPECT_EQ(fonts->FindOrLoadFont("<SystemFont>"), font); // cached under its lower-cased name
}

TEST_F(FontSystemTest, UnknownNamesAnswerTheDefaultFontAndAreNotRemembered)
{
    // FindOrLoadFont returns null for an unknown name while GetFont falls back to the default. The
    // fallback is not stored under "arial" either.
    EXPECT_EQ(fonts->FindOrLoadFont("Arial"), nullptr);
    EXPECT_EQ(fonts->GetFont("Arial"), fonts->GetDefaultFont());
    EXPECT_EQ(fonts->FindOrLoadFont("arial"), nullptr);
}

TEST_F(FontSystemTest, BuiltInFontCoversTextAndLoadsItsPageWithMipMaps)
{
    Font* font = fonts->GetDefaultFont();
    // Both ends of printable ASCII, Latin-1, the euro sign and the ellipsis are covered; a CJK
    // ideograph is not.
    for (char16_t code : { u' ', u'A', u'z', u'~', u'\u00e9', u'\u20ac', u'\u2026' })
        EXPECT_TRUE(font->HasChar(code)) << int(code);
    EXPECT_FALSE(font->HasChar(u'\u4e00'));
    EXPECT_EQ(font->GetPageCount(), 1);
    auto* page = static_cast<MemoryPageTexture*>(font->GetPage(0));
    EXPECT_EQ(page->uploadFlags, PlainTexture::UPLOAD_MIPMAPS);

    // Glyph cells are 72 pixels high, so a size of 72 measures in pixels.
    const FontChar& glyph = font->GetChar('M');
    EXPECT_NEAR(glyph.texSize.y * page->GetHeight(), 72.0f, 0.01f);
    Vector2 size;
    fonts->MeasureString(size, u"MMMM", nullptr, 72.0f);
    // The measured width equals four advances, and the bounds keep each M between 40 and 80 pixels
    // wide at size 72.
    EXPECT_NEAR(size.x, 4 * font->GetCharAdvance('M', 72.0f), 0.01f);
    EXPECT_GT(size.x, 4 * 40.0f);
    EXPECT_LT(size.x, 4 * 80.0f);
}

TEST_F(FontSystemTest, CleanupForgetsEveryFont)
{
    fonts->GetDefaultFont();
    // Cleanup drops the built font. The next GetDefaultFont builds a new one that still covers
    // text.
    fonts->Cleanup();
    Font* again = fonts->GetDefaultFont();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->HasChar('A'));
}

TEST_F(FontSystemTest, ThePagePreparedAheadGivesTheSameBuiltInFont)
{
    const Font* onDemand = fonts->GetDefaultFont();
    const Texture* page = onDemand->GetPage(0);
    const int width = page->GetWidth(), height = page->GetHeight();
    const Vector2 position = onDemand->GetChar('g').texPosition, size = onDemand->GetChar('g').texSize;
    fonts->Cleanup();

    // After Cleanup, PrepareDefaultFont makes the page in advance. The font built from it must
    // match the on-demand one in page size, upload flags and glyph coordinates.
    fonts->PrepareDefaultFont();
    const Font* prepared = fonts->GetDefaultFont();
    ASSERT_NE(prepared, nullptr);
    auto* preparedPage = static_cast<MemoryPageTexture*>(prepared->GetPage(0));
    EXPECT_EQ(preparedPage->uploadFlags, PlainTexture::UPLOAD_MIPMAPS);
    EXPECT_EQ(width, preparedPage->GetWidth());
    EXPECT_EQ(height, preparedPage->GetHeight());
    EXPECT_EQ(position, prepared->GetChar('g').texPosition);
    EXPECT_EQ(size, prepared->GetChar('g').texSize);
}

TEST_F(FontSystemTest, TextHeightUsesNoLineSpacing)
{
    // Two lines at size 20 give exactly 2 * 20 = 40, with nothing added between lines.
    EXPECT_EQ(fonts->CalcTextHeight(u"A\nB", 1000.0f, nullptr, 20.0f), 40.0f);
}

} // namespace
