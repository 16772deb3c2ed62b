/*
 * Loads fonts from files written to a temporary folder that is mounted into the bundle system.
 * SetUp registers the font classes and creates the FontSystem singleton before mounting. TearDown
 * destroys the singleton before the base fixture tears down. WriteFont writes a one-glyph font
 * archive with 16 x 16 PNG pages next to it. The tests cover page discovery, pages in another
 * image format, name caching, the default font file, fonts added later, empty fonts, and a glyph
 * that points at a missing page.
 */
#include "FontTestSupport.h"
#include "ImageFiles.h"

#include "Common/Render/FontSystem.h"
#include "tests/Common/Storage/StorageFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace Zobrel;
using namespace RenderTest;

namespace {

// Fonts read from a mounted game folder.
class FontFileTest : public VandrilTest::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        RegisterFontClasses();
        SubSystemSingleton<FontSystem>::Create();
        fonts = FontSystem::GetInstance();
        bundles->MountDirectory(dir.Path());
    }
    void TearDown() override
    {
        SubSystemSingleton<FontSystem>::Destroy();
        StorageTest::TearDown();
    }

    void WriteFont(const std::string& name, std::initializer_list<const char*> pageFiles)
    {
        // The single glyph 'a' sits on page 0, so a font written with no pages cannot be built.
        dir.WriteFile("Fonts/" + name + ".fnt", FontArchive(Glyph('a', 0, 0, 8, 16, 0, 0)));
        for (const char* page : pageFiles)
            dir.WriteFile(std::string("Fonts/") + page, MakePng(16, 16));
    }

    ScopedMemoryPages pages;
    FontSystem* fonts = nullptr;
};

TEST_F(FontFileTest, PagesAreNumberedUntilTheFirstMissingOne)
{
    // Pages are the unsuffixed file, then 01, 02 and so on. Big stops at the missing 03 with 3
    // pages, and Gap stops at the missing 01 with only its first page.
    WriteFont("Big", {"Big.png", "Big01.png", "Big02.png", "Big04.png"});
    WriteFont("Gap", {"Gap.png", "Gap02.png"});
    EXPECT_EQ(fonts->GetFont("Big")->GetPageCount(), 3);
    EXPECT_EQ(fonts->GetFont("Gap")->GetPageCount(), 1);
}

TEST_F(FontFileTest, PageStoredInAnotherImageFormatIsFound)
{
    dir.WriteFile("Fonts/Packed.fnt", FontArchive(Glyph('a', 0, 0, 4, 4, 0, 0)));
    // The 8 x 8 DDS page makes the 4-pixel-wide glyph half the page wide.
    dir.WriteFile("Fonts/Packed.dds", MakeDds({.width = 8, .height = 8}, std::string(32, '\0')));
    Font* font = fonts->GetFont("Packed");
    ASSERT_EQ(font->GetPageCount(), 1);
    EXPECT_FLOAT_EQ(font->GetChar('a').texSize.x, 0.5f);
}

TEST_F(FontFileTest, NamesAreCaseInsensitiveAndCached)
{
    // The name keeps the folder and the file's case, while lookups in any case return the same
    // cached object.
    WriteFont("Arial", {"Arial.png"});
    Font* font = fonts->GetFont("Arial");
    EXPECT_EQ(font->GetName(), "Fonts/Arial");
    EXPECT_TRUE(font->HasChar('a'));
    EXPECT_EQ(fonts->GetFont("arial"), font);
    EXPECT_EQ(fonts->FindOrLoadFont("ARIAL"), font);
}

TEST_F(FontFileTest, DefaultFileReplacesTheBuiltInFont)
{
    WriteFont("Default", {"Default.png"});
    Font* font = fonts->GetFont("");
    EXPECT_EQ(font->GetName(), "Fonts/Default");
    EXPECT_EQ(fonts->GetFont("Missing"), font);
}

TEST_F(FontFileTest, FontAddedLaterIsFound)
{
    // A failed lookup is not remembered, so writing the file afterwards lets the next lookup
    // succeed.
    EXPECT_EQ(fonts->FindOrLoadFont("Late"), nullptr);
    WriteFont("Late", {"Late.png"});
    EXPECT_NE(fonts->FindOrLoadFont("Late"), nullptr);
}

TEST_F(FontFileTest, FontWithoutPagesOrCharactersIsBuilt)
{
    dir.WriteFile("Fonts/Empty.fnt", FontArchive(""));
    Font* font = fonts->GetFont("Empty");
    EXPECT_EQ(font->GetPageCount(), 0);
    EXPECT_EQ(font->characters.GetCount(), 0);
}

using FontFileDeathTest = FontFileTest;

TEST_F(FontFileDeathTest, GlyphOfAFontWithoutPagesIsFatal)
{
    WriteFont("Bare", {});
    // 97 is the code of 'a', the glyph that names page 0.
    EXPECT_EXIT(fonts->GetFont("Bare"), testing::ExitedWithCode(1), "Font \"Fonts/Bare\": character 97 refers to missing page 0");
}

} // namespace
