#include "FontTestSupport.h"

#include "Common/Objects/CollectionInfo.h"
#include "Common/Objects/PropertyInfo.h"
#include "Common/Render/Font.h"

#include <gtest/gtest.h>

using namespace Zobrel;
using namespace RenderTest;

namespace {

// Glyphs 20 pixels high: 'a' and 'b' advance 0.8 heights, the space 0.5 and
// 'W' 2.0; the pair "ab" closes up by 4 pixels (0.2 heights).
std::string LayoutFont()
{
    return FontArchive(Glyph('a', 0, 0, 10, 20, 2, 4) + Glyph('b', 10, 0, 10, 20, 2, 4) +
                           Glyph(' ', 20, 0, 10, 20, 0, 0) + Glyph('W', 0, 20, 40, 20, 0, 0),
                       Pair('a', 'b', -4));
}

class FontTest : public testing::Test {
protected:
    void SetUp() override { RegisterFontClasses(); }

    ScopedMemoryPages pages;
};

TEST_F(FontTest, GlyphsAreConvertedToPageUnitsAndGlyphHeights)
{
    // Coordinates are fractions of the image, whatever texture holds it; the
    // resolution factor scales them.
    auto font = MakeFont(FontArchive(Glyph('a', 12, 6, 24, 12, 3, 6), "", "ResolutionFactor 2"), 48, 24);
    const FontChar& glyph = font->GetChar('a');
    EXPECT_EQ(glyph.index, 0);
    EXPECT_FLOAT_EQ(glyph.texPosition.x, 12.0f / 48 * 2);
    EXPECT_FLOAT_EQ(glyph.texPosition.y, 6.0f / 24 * 2);
    EXPECT_FLOAT_EQ(glyph.texSize.x, 24.0f / 48 * 2);
    EXPECT_FLOAT_EQ(glyph.texSize.y, 12.0f / 24 * 2);
    EXPECT_FLOAT_EQ(glyph.glyphSize.x, 2.0f);
    EXPECT_FLOAT_EQ(glyph.glyphSize.y, 1.0f);
    EXPECT_FLOAT_EQ(glyph.inverseHeight, 1.0f / 12);
    EXPECT_FLOAT_EQ(glyph.acWidths.x, 0.25f);
    EXPECT_FLOAT_EQ(glyph.acWidths.y, 0.5f);
    EXPECT_FLOAT_EQ(font->GetCharAdvance('a', 10.0f), 27.5f);
}

TEST_F(FontTest, GlyphWithoutHeightTakesNoRoom)
{
    auto font = MakeFont(FontArchive(Glyph('a', 0, 0, 5, 0, 2, 3)));
    EXPECT_TRUE(font->HasChar('a'));
    EXPECT_EQ(font->GetCharAdvance('a', 10.0f), 0.0f);
    Vector2 size;
    font->MeasureString(size, u"aaa", 10.0f);
    EXPECT_EQ(size.x, 0.0f);
}

TEST_F(FontTest, MissingCharactersHaveNoGlyphAdvanceOrKerning)
{
    auto font = MakeFont(LayoutFont());
    EXPECT_TRUE(font->HasChar('a'));
    EXPECT_FALSE(font->HasChar('z'));
    EXPECT_FALSE(font->HasChar(0x4100)); // a high byte the font never uses
    EXPECT_EQ(font->GetChar('z').charCode, 0);
    EXPECT_EQ(font->GetCharAdvance('z', 10.0f), 0.0f);
    EXPECT_EQ(font->GetKerning('z', 'b'), 0.0f);
}

TEST_F(FontTest, KerningIsScaledByTheRightCharactersHeight)
{
    auto font = MakeFont(LayoutFont());
    EXPECT_FLOAT_EQ(font->GetKerning('a', 'b'), -0.2f);
    EXPECT_EQ(font->GetKerning('b', 'a'), 0.0f);
    EXPECT_EQ(font->GetKerning('a', 'a'), 0.0f);

    Vector2 size;
    font->MeasureString(size, u"ab", 10.0f);
    EXPECT_FLOAT_EQ(size.x, 14.0f);
    EXPECT_FLOAT_EQ(size.y, 10.0f);
    font->MeasureString(size, u"", 10.0f);
    EXPECT_EQ(size.x, 0.0f);
    EXPECT_EQ(size.y, 10.0f);
}

TEST_F(FontTest, LaterCharacterWithTheSameCodeWins)
{
    auto font = MakeFont(FontArchive(Glyph('a', 0, 0, 10, 20, 0, 0) + Glyph('a', 0, 0, 20, 20, 0, 0)));
    EXPECT_EQ(font->GetChar('a').index, 1);
}

TEST_F(FontTest, FindLineBreak)
{
    auto font = MakeFont(LayoutFont());
    struct Case {
        const char16_t* text;
        int start;
        float width;
        int expected;
    };
    const Case cases[] = {
        {u"aa aa", 0, 32, 2},       // breaks at the last space
        {u"aaaa", 0, 20, 2},        // the overflowing third character moves on
        {u"aa aaaa", 3, 20, 5},     // the same from a later start
        {u"Waa", 0, 15, 1},         // a first character wider than the line stays
        {u"\naa", 0, 100, 0},       // a line feed at the start ends the line there
        {u"aa\naa", 0, 100, 2},     // and anywhere else too
        {u"aa", 0, 100, 2},         // everything fits
        {u"aaa", 1, 0, 2},          // no room at all still takes one character
        {u"aaa", 1, -5, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font->FindLineBreak(c.start, c.width, c.text, 10.0f), c.expected)
            << "text \"" << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) << "\"";
}

TEST_F(FontTest, SkipLineBreak)
{
    auto font = MakeFont(LayoutFont());
    EXPECT_EQ(font->SkipLineBreak(2, u"aa\n  b"), 5);
    EXPECT_EQ(font->SkipLineBreak(2, u"aa  b"), 4);
    EXPECT_EQ(font->SkipLineBreak(2, u"aa\n\nb"), 3); // one line feed only
    EXPECT_EQ(font->SkipLineBreak(2, u"aa  "), 0);
}

TEST_F(FontTest, CalcTextHeight)
{
    auto font = MakeFont(LayoutFont());
    EXPECT_EQ(font->CalcTextHeight(u"", 100, 20, 4), 0.0f);
    EXPECT_EQ(font->CalcTextHeight(u"aa", 100, 20, 4), 20.0f);
    EXPECT_EQ(font->CalcTextHeight(u"aa\naa", 100, 20, 4), 44.0f);
    // Wrapped at the space: "aa" and "aa" at 20 units tall (16 each, 10 for the space).
    EXPECT_EQ(font->CalcTextHeight(u"aa aa", 35, 20, 4), 44.0f);
    // Without any width every character takes a line of its own.
    EXPECT_EQ(font->CalcTextHeight(u"aaa", 0, 20, 4), 68.0f);
    EXPECT_EQ(font->CalcTextHeight(u" aaa", -1, 20, 0), 80.0f);
}

using FontDeathTest = FontTest;

TEST_F(FontDeathTest, PairNamingAnUnknownCharacterIsFatal)
{
    EXPECT_EXIT(MakeFont(FontArchive(Glyph('a', 0, 0, 10, 20, 0, 0), Pair('a', 'x', 1))),
                testing::ExitedWithCode(1), "Invalid character code: 120");
}

TEST_F(FontDeathTest, CharacterOnAMissingPageIsFatal)
{
    EXPECT_EXIT(MakeFont(FontArchive(Glyph('a', 0, 0, 10, 20, 0, 0, 1))), testing::ExitedWithCode(1),
                "Font \"Test\": character 97 refers to missing page 1");
}

TEST_F(FontDeathTest, FontCannotBeMadeByName)
{
    EXPECT_EXIT(Font::GetClassInfo()->CreateInstance(), testing::ExitedWithCode(1),
                "Attempt to instantiate abstract class");
}

TEST_F(FontTest, ClassesAreRegisteredUnderTheirArchiveNames)
{
    EXPECT_EQ(Font::GetClassInfo()->GetClassName(), "Zobrel::Font");
    EXPECT_TRUE(Font::GetClassInfo()->IsAbstract());
    EXPECT_EQ(FontChar::GetClassInfo()->GetClassName(), "Zobrel::FontChar");
    EXPECT_EQ(FontCharPair::GetClassInfo()->GetClassName(), "Zobrel::FontCharPair");

    std::vector<PropertyInfo*> properties;
    Font::GetClassInfo()->GetProperties(properties, false);
    ASSERT_EQ(properties.size(), 2u);
    std::vector<CollectionInfo*> collections;
    Font::GetClassInfo()->GetCollections(collections, false);
    ASSERT_EQ(collections.size(), 2u);
    EXPECT_EQ(collections[0]->GetName(), "Characters");
    EXPECT_EQ(collections[1]->GetName(), "Pairs");
}

} // namespace
