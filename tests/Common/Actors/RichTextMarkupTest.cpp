/*
 * Checks how RichTextMarkup::Parse cuts UTF-16 text into segments, each with a style index into
 * GetStyleNames or a negative index for untagged text. Only &lt; and &gt; are decoded. Tags nest,
 * self-closing tags make empty segments, and malformed input fails with an error message in which
 * the brackets are themselves escaped as markup. Segments renders the results as UTF-8 strings, so
 * cases can be written as plain literals.
 */
#include "Common/Actors/RichTextMarkup.h"
#include "Common/Core/Strings.h"

#include <gtest/gtest.h>

using namespace Zobrel;

namespace {

// "text" for a default-style segment, "Name:text" for a styled one.
std::vector<std::string> Segments(const RichTextMarkup& markup)
{
    std::vector<std::string> out;
    for (const RichTextMarkup::Segment& segment : markup.GetSegments()) {
        const std::string text = WideToUtf8(segment.text);
        // A negative styleIndex marks untagged text. Any other index is looked up with at(), so an
        // index outside the name list would throw.
        out.push_back(segment.styleIndex < 0 ? text : markup.GetStyleNames().at(size_t(segment.styleIndex)) + ":" + text);
    }
    return out;
}

using Strings = std::vector<std::string>;

// &amp; stays literal, and an &lt with no semicolon stays as it is. After an inner tag closes, the
// outer tag's style resumes ("Big:w"). An empty tag name registers no style, and a repeated name
// is listed only once.
TEST(RichTextMarkup, CutsTextIntoStyledSegments)
{
    struct Case {
        const char* markup;
        Strings segments;
        Strings styleNames;
    } cases[] = {
        { "plain", { "plain" }, {} },
        { "A&lt;B&gt;C", { "A<B>C" }, {} },
        { "a&amp;b", { "a&amp;b" }, {} },
        { "&lt;gt;&&gt;&lt", { "<gt;&>&lt" }, {} },
        { "<Title>Hello</Title>", { "Title:Hello" }, { "Title" } },
        { "x<Big>y<Small>z</Small>w</Big>v", { "x", "Big:y", "Small:z", "Big:w", "v" }, { "Big", "Small" } },
        { "<Big>a<Icon/>b</Big>", { "Big:a", "Icon:", "Big:b" }, { "Big", "Icon" } },
        { "<Icon/>", { "Icon:" }, { "Icon" } },
        { "<>x</>", { "x" }, {} },
        { "<b>1</b><b>2</b>", { "b:1", "b:2" }, { "b" } },
        { "", {}, {} },
        // A name is everything up to ">", blanks and brackets included.
        { "<a b<c>x</a b<c>", { "a b<c:x" }, { "a b<c" } },
        // Names are actor names, which are UTF-8.
        { "<\xC3\x9C" "berschrift>T</\xC3\x9C" "berschrift>", { "\xC3\x9C" "berschrift:T" }, { "\xC3\x9C" "berschrift" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        RichTextMarkup markup;
        EXPECT_TRUE(markup.Parse(Utf8ToWide(c.markup)));
        EXPECT_EQ(Segments(markup), c.segments);
        EXPECT_EQ(markup.GetStyleNames(), c.styleNames);
        EXPECT_TRUE(markup.GetErrorText().empty());
        EXPECT_TRUE(markup.GetOpenTags().empty());
    }
}

// The error text escapes brackets as &lt; and &gt;, so it can be fed back into Parse as it stands.
// At the end of input, a tag still open replaces any error met earlier.
TEST(RichTextMarkup, MalformedTextsLeaveTheirErrorWrittenAsMarkup)
{
    struct Case {
        const char* markup;
        const char16_t* error;
    } cases[] = {
        { "a>b", u"Unexpected '&gt;'" },
        { "<a/b>", u"Unexpected '/'" },
        { "x</a/>", u"Unexpected '/'" },
        { "<abc", u"Unclosed tag" },
        { "</b>", u"Unexpected closing tag '&lt;/b&gt;'" },
        // Slashes after the first are skipped as well.
        { "<//b>", u"Unexpected closing tag '&lt;/b&gt;'" },
        { "<a>text", u"Unclosed tag '&lt;a&gt;'" },
        // The unclosed tag outweighs the error met before it.
        { "<a>x</b>", u"Unclosed tag '&lt;a&gt;'" },
        { "<a><b>x</b>", u"Unclosed tag '&lt;a&gt;'" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        RichTextMarkup markup;
        EXPECT_FALSE(markup.Parse(Utf8ToWide(c.markup)));
        EXPECT_EQ(markup.GetErrorText(), c.error);
    }
}

TEST(RichTextMarkup, ScanningStopsAtTheErrorAndAtAZero)
{
    RichTextMarkup markup;
    // Scanning stops at the stray '>', so the segments before it stay, while the "y" pending
    // before the error is dropped.
    EXPECT_FALSE(markup.Parse(u"ok<a>x</a>y>z<b>w"));
    EXPECT_EQ(Segments(markup), (Strings { "ok", "a:x" }));

    EXPECT_FALSE(markup.Parse(std::u16string(u"ab\0<c", 5)));
    // A later parse keeps the error of an earlier one.
    EXPECT_EQ(markup.GetErrorText(), u"Unexpected '&gt;'");
    EXPECT_EQ(Segments(markup), (Strings { "ab" }));

    // A new object has no earlier error, so the same input succeeds, and the zero still ends the
    // text after "ab".
    RichTextMarkup fresh;
    EXPECT_TRUE(fresh.Parse(std::u16string(u"ab\0<c", 5)));
    EXPECT_EQ(Segments(fresh), (Strings { "ab" }));
}

TEST(RichTextMarkup, ErrorTextParsesIntoItsPlainMessage)
{
    RichTextMarkup markup;
    EXPECT_FALSE(markup.Parse(u"<x>"));
    // Parsing the error text turns its escaped brackets back into a plain message in a single
    // untagged segment.
    markup.Parse(u"ERROR: " + markup.GetErrorText());
    EXPECT_EQ(Segments(markup), (Strings { "ERROR: Unclosed tag '<x>'" }));
}

} // namespace
