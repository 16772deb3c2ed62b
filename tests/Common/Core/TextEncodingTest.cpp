#include "Common/Core/Strings.h"

#include <gtest/gtest.h>

using namespace Zobrel;

namespace {

TEST(TextEncodingTest, Utf8ToWide)
{
    struct Case {
        std::string utf8;
        std::u16string wide;
    } cases[] = {
        { "", u"" },
        { "Az", u"Az" },
        { "\xC3\xA9", u"\u00E9" },
        { "\xE2\x82\xAC", u"\u20AC" },
        { "\xF0\x9F\x98\x80", { 0xD83D, 0xDE00 } },
        { "\xA9", u"\u00A9" },             // lone continuation byte passes through
        { "\xFFx", { 0x00FF, u'x' } },     // invalid lead passes through
        { "\xED\xB0\x80", { 0xDC00 } },    // encoded surrogate is not rejected
        { std::string("a\0b", 3), { u'a', 0, u'b' } },
        { "\xE2\x82", { 0x00E2, 0x0082 } }, // cut short by the end of the text
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8;
}

TEST(TextEncodingTest, WideToUtf8)
{
    struct Case {
        std::u16string wide;
        std::string utf8;
    } cases[] = {
        { u"\u00E9", "\xC3\xA9" },
        { u"\u20AC", "\xE2\x82\xAC" },
        { { 0xD83D, 0xDE00 }, "\xF0\x9F\x98\x80" },
        { { 0xDC00 }, "\xED\xB0\x80" },             // lone trail
        { { 0xD83D }, "\xED\xA0\xBD" },             // lead at the very end
        { { 0xD83D, u'A' }, "\xED\xA0\xBD" "A" },   // lead without its partner keeps the next unit
    };
    for (const Case& c : cases)
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
}

TEST(TextEncodingTest, RoundTripOfEveryPlane)
{
    const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF";
    EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
}

TEST(TextEncodingTest, DecodeUtf8StopsAtTheTerminator)
{
    const char text[] = "\xC3\xA9\xE2";
    const char* cursor = text;
    EXPECT_EQ(DecodeUtf8(cursor), 0xE9u);
    EXPECT_EQ(cursor, text + 2);
    EXPECT_EQ(DecodeUtf8(cursor), 0xE2u);
    EXPECT_EQ(cursor, text + 3);
}

TEST(TextEncodingTest, WidenStringKeepsOnlyAscii)
{
    EXPECT_EQ(WidenString("a\xC3\xA9"), u"a??");
}

} // namespace
