#include "Common/Core/NameCase.h"

#include <gtest/gtest.h>

using namespace Zobrel;

namespace {

TEST(NameCase, NamesFoldByTheSimpleUpperCaseOfEachLetterInTheBasicPlane)
{
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        { "Images/Logo.PNG", "images/logo.png", true },
        { "logo", "logos", false },
        { "Ärger.png", "ärger.png", true },
        { "ΣΟΦΊΑ", "σοφία", true },
        { "Σ", "ς", true },
        { "ǅ", "ǆ", true },             // title case and lower case of one letter
        { "ᾈ", "ᾀ", true },             // a simple mapping where the full one is longer
        { "Ⓐ", "ⓐ", true },             // three bytes each
        { "ＡＢＣ", "ａｂｃ", true },
        { "ß", "SS", false },           // only one letter for one letter
        { "ß", "ẞ", false },
        { "𐐀", "𐐨", false },           // beyond the plane Windows folds
        { "\xC4", "\xE4", false },      // stray bytes stay as they are
        { "\xC1\x81", "a", false },     // an overlong 'A'
        { "a\xC3", "A\xC3", true },     // a sequence cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NamesEqualIgnoringCase(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(NamesEqualIgnoringCase(c.b, c.a), c.equal) << c.b << " " << c.a;
        EXPECT_EQ(FoldNameCase(c.a) == FoldNameCase(c.b), c.equal) << c.a << " " << c.b;
    }
    EXPECT_EQ(FoldNameCase("Straße/ärger.png"), "STRAßE/ÄRGER.PNG");
}

} // namespace
