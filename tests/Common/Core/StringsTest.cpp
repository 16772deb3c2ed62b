/*
 * Checks the string helpers. They cover printf-style formatting with a length limit that ignores
 * the process locale, lenient number parsing, comparison and search that accept null text,
 * substrings and trimming, in-place edits, splitting and readable type names. Number-to-text
 * functions return const char* into a buffer of the calling thread, so another thread's calls do
 * not overwrite it. Many cases pass nullptr where a string is expected to pin down the result for
 * absent text.
 */
#include "Common/Core/Strings.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace Zobrel;

namespace {

// A string of count 'a' characters, used to probe lengths near the formatting limit.
std::string Repeat(int count) { return std::string(static_cast<std::size_t>(count), 'a'); }

TEST(SprintfTest, FormatsEveryLengthUpToItsLimit)
{
    EXPECT_EQ(Sprintf("%d-%s", 7, "x"), "7-x");
    EXPECT_EQ(Sprintf("%s", ""), "");
    // 16383 is the longest text accepted; one character more is fatal, as the next test shows.
    for (int length : { 1023, 1024, 4091, 4092, 16383 })
        EXPECT_EQ(Sprintf("%s", Repeat(length).c_str()), Repeat(length)) << length;
}

TEST(SprintfDeathTest, TooLongTextIsFatal)
{
    const std::string text = Repeat(16384);
    // The child exits with code 1 and stderr names the function. The parentheses are escaped
    // because the expected text is a regular expression.
    EXPECT_EXIT(Sprintf("%s", text.c_str()), testing::ExitedWithCode(1),
        "Zobrel::Sprintf\\(\\): resulting string is too long");
}

// Builds a locale with a decimal comma, as the window system may select
// one for the whole process.
bool SelectDecimalCommaLocale(const VandrilTest::TempDir& folder)
{
    // localedef compiles a de_DE definition, which writes numbers with a decimal comma, into the
    // temporary folder. The test therefore needs no locale installed on the system, and any
    // failure makes the caller skip.
    const std::string command = "localedef -i de_DE -f ISO-8859-1 '" + folder.Path() + "/de_DE' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return false;
    // LOCPATH makes setlocale look in the folder just built. It is removed again once the locale
    // is loaded.
    setenv("LOCPATH", folder.Path().c_str(), 1);
    const bool selected = std::setlocale(LC_NUMERIC, "de_DE") != nullptr;
    unsetenv("LOCPATH");
    return selected;
}

TEST(SprintfTest, IgnoresTheProcessLocale)
{
    VandrilTest::TempDir folder;
    if (!SelectDecimalCommaLocale(folder))
        GTEST_SKIP() << "cannot build a locale with a decimal comma";
    char plain[16];
    // Confirms that the C library itself now writes a comma, so the checks below really exercise
    // locale independence.
    std::snprintf(plain, sizeof plain, "%0.1f", 1.5);
    EXPECT_STREQ(plain, "1,5");

    EXPECT_EQ(Sprintf("%0.2f", 1.5), "1.50");
    EXPECT_STREQ(FloatToString(2.5f), "2.50000");
    float parsed = 0;
    EXPECT_TRUE(ParseFloat("1.25", &parsed));
    EXPECT_EQ(parsed, 1.25f);
    // Restores the C numeric locale so later tests in the same process format numbers normally.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(SprintfTest, EachThreadHasItsOwnBuffers)
{
    // The pointer is kept across a call on another thread. It still reads "1" only because that
    // thread wrote into its own buffer.
    const char* mine = IntToString(1);
    std::thread other([] { IntToString(2); });
    other.join();
    EXPECT_STREQ(mine, "1");
}

TEST(FormatToBufferTest, CutsAndReportsTruncation)
{
    char buffer[8];
    // Returns the written length when the text fits with its terminator. 8 characters in 8 bytes
    // do not fit, giving -1 and a buffer holding the first 7 and a terminator. A zero size or a
    // null buffer also give -1.
    EXPECT_EQ(FormatToBuffer(8, buffer, "%s", "1234567"), 7);
    EXPECT_STREQ(buffer, "1234567");
    EXPECT_EQ(FormatToBuffer(8, buffer, "%s", "12345678"), -1);
    EXPECT_STREQ(buffer, "1234567");
    EXPECT_EQ(FormatToBuffer(0, buffer, "x"), -1);
    EXPECT_EQ(FormatToBuffer(8, nullptr, "x"), -1);
}

TEST(FormatToBufferDeathTest, NullFormatIsFatal)
{
    char buffer[8];
    // Unlike a null buffer, a null format is a panic and ends the process with the usual header.
    EXPECT_EXIT(FormatToBuffer(8, buffer, nullptr), testing::ExitedWithCode(1), "Panic error in file");
}

TEST(NumberTextTest, IntsAndFloats)
{
    // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // in an int.
    EXPECT_STREQ(IntToString(-2147483647 - 1), "-2147483648");
    EXPECT_STREQ(UIntToString(4294967295u), "4294967295");
    // Floats always get five decimals, and NaN is written as "0".
    EXPECT_STREQ(FloatToString(1.0f), "1.00000");
    EXPECT_STREQ(FloatToString(-0.5f), "-0.50000");
    EXPECT_STREQ(FloatToString(2.5f), "2.50000");
    EXPECT_STREQ(FloatToString(std::nanf("")), "0");
}

TEST(ParseTest, FloatsAreLenient)
{
    // Spaces and tabs are skipped anywhere, and empty text or a lone sign reads as 0. A comma
    // after the integer part ends the number ("1,5" reads 1), but a comma after a decimal point, a
    // second point or sign, an exponent or a letter fails.
    struct Case {
        const char* text;
        bool ok;
        float value;
    } cases[] = {
        { "- 1 . 5", true, -1.5f },
        { "1 000", true, 1000.0f },
        { "1,5", true, 1.0f },
        { "", true, 0.0f },
        { "-", true, 0.0f },
        { "\t2.25 ", true, 2.25f },
        { "1.5.2", false, 0 },
        { "1.5,2", false, 0 },
        { "--1", false, 0 },
        { "1e5", false, 0 },
        { "x", false, 0 },
    };
    for (const Case& c : cases) {
        // 99 marks an untouched output: failing cases must not write it.
        float value = 99.0f;
        EXPECT_EQ(ParseFloat(c.text, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 99.0f) << c.text;
    }
}

TEST(ParseTest, IntsRejectSeparators)
{
    int value = 99;
    // Spaces are skipped as with floats, but a point, a comma or a second sign makes the parse
    // fail without writing the output.
    EXPECT_TRUE(ParseInt("12 34", &value));
    EXPECT_EQ(value, 1234);
    EXPECT_TRUE(ParseInt("-7", &value));
    EXPECT_EQ(value, -7);
    value = 99;
    EXPECT_FALSE(ParseInt("3.5", &value));
    EXPECT_FALSE(ParseInt("3,5", &value));
    EXPECT_FALSE(ParseInt("- -3", &value));
    EXPECT_EQ(value, 99);
}

TEST(CompareTest, AbsentStringsAndCaseFolding)
{
    // A null string sorts before every real one, even the empty one, and two nulls are equal.
    EXPECT_EQ(StringCompare(nullptr, nullptr), 0);
    EXPECT_EQ(StringCompare(nullptr, ""), -1);
    EXPECT_EQ(StringCompare("", nullptr), 1);
    EXPECT_EQ(StringCompare("ab", "abc"), -1);
    EXPECT_EQ(StringCompare(std::string("\xE9"), "a"), 1); // bytes compare unsigned

    // The case-blind compare returns the difference of the folded characters: 'a' against 'Z'
    // gives -25. Here it is -1 only because the differing letters are neighbours.
    EXPECT_EQ(StringCompareNoCase("abc", "ABD"), -1);
    EXPECT_EQ(StringCompareNoCase("a", "B"), -1);
    EXPECT_EQ(StringCompareNoCase("b", "A"), 1);
    EXPECT_EQ(StringCompareNoCase("a", "Z"), -25);
    EXPECT_EQ(StringCompareNoCase(std::string("HeLLo"), std::string("hello")), 0);

    EXPECT_TRUE(StringEquals(nullptr, nullptr));
    EXPECT_FALSE(StringEquals(nullptr, ""));
    EXPECT_TRUE(StringEquals(std::string("x"), "x"));
    EXPECT_TRUE(IsEmptyString(nullptr));
    EXPECT_TRUE(IsEmptyString(""));
}

TEST(SearchTest, ForwardBackwardAndRanges)
{
    const std::string text = "a.b.c";
    // Positions come back as int, with -1 for not found. The extra argument is where to start,
    // searching backward from it for StringFindLast. A null needle returns that position itself,
    // or the text length for a backward search with no start.
    EXPECT_EQ(StringFind(text, '.'), 1);
    EXPECT_EQ(StringFind(text, ".", 2), 3);
    EXPECT_EQ(StringFind(text, "x"), -1);
    EXPECT_EQ(StringFind(text, static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(StringFindLast(text, '.'), 3);
    EXPECT_EQ(StringFindLast(text, ".", 2), 1);
    EXPECT_EQ(StringFindLast(text, static_cast<const char*>(nullptr), 2), 2);
    EXPECT_EQ(StringFindLast(text, static_cast<const char*>(nullptr)), 5);

    // With two numbers the search covers only part of the text. A range given in reverse order
    // finds nothing.
    EXPECT_EQ(StringFind(text, std::string("."), 2, 4), 3);
    EXPECT_EQ(StringFind(text, std::string("."), 2, 2), -1);
    EXPECT_EQ(StringFind(text, std::string("."), 3, 1), -1);
    EXPECT_EQ(StringFindLast(text, std::string("."), 10, 2), 3);
    EXPECT_EQ(StringFindLast(text, std::string("."), 2, 2), -1);
    EXPECT_EQ(StringFindLast(text, std::string("."), 1, 3), -1);

    // The set forms take characters to match or to skip. The last 'a' or 'b' is at 2, and the last
    // character outside "c." is 'b', also at 2.
    EXPECT_EQ(StringFindFirstOf(text, "bc"), 2);
    EXPECT_EQ(StringFindLastOf(text, "ab"), 2);
    EXPECT_EQ(StringFindFirstNotOf(text, "a."), 2);
    EXPECT_EQ(StringFindLastNotOf(text, "c."), 2);

    const char* none = nullptr;
    // A null text and an empty needle both report not found, unlike the null needle above.
    EXPECT_EQ(StringFind(none, "a"), -1);
    EXPECT_EQ(StringFind("abc", ""), -1);
    EXPECT_EQ(StringFindLast("", 'a'), -1);
    EXPECT_EQ(StringFindFirstOf("abc", none), -1);
}

TEST(SubstringTest, CutsClipToTheText)
{
    // Counts past the end are clipped to the text, and a start at or past the end gives an empty
    // string.
    EXPECT_EQ(LeftStr("abc", 2), "ab");
    EXPECT_EQ(LeftStr("abc", 5), "abc");
    EXPECT_EQ(RightStr("abc", 5), "abc");
    EXPECT_EQ(RightStr(std::string("abc"), 1), "c");
    EXPECT_EQ(MidStr("abcdef", 2, 3), "cde");
    EXPECT_EQ(MidStr("abc", 1, 10), "bc");
    EXPECT_EQ(MidStr("abc", 3, 1), "");
    EXPECT_EQ(MidStr(static_cast<const char*>(nullptr), 0, 1), "");
    // Paste overwrites from the given position without growing the text, cutting the pasted part
    // at the end. A position at the end or below zero changes nothing.
    EXPECT_EQ(Paste("abcdef", 4, "XYZ"), "abcdXY");
    EXPECT_EQ(Paste("abc", 3, "X"), "abc");
    EXPECT_EQ(Paste("abc", -1, "X"), "abc");
}

TEST(SubstringTest, CaseAndTrimmingAreAsciiOnly)
{
    // Only ASCII letters change case; bytes above 127 pass through unchanged.
    EXPECT_EQ(LowerCase("AbC\xC9"), "abc\xC9");
    EXPECT_EQ(UpperCase("aBc\xE9"), "ABC\xE9");
    EXPECT_EQ(Trim("  a b  "), "a b");
    // Without a set, only spaces are trimmed, not tabs. A given set replaces the characters to
    // strip, and a null set strips nothing.
    EXPECT_EQ(Trim("\ta "), "\ta");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(Trim("xxaxx", "x"), "a");
    EXPECT_EQ(Trim("xyx", "xy"), "");
    EXPECT_EQ(Trim(" a ", nullptr), " a ");
}

TEST(EditTest, ReplaceAllNeverSearchesInsertedText)
{
    std::string s = "aaa";
    // The search resumes after each inserted text, so replacing "a" by "aa" doubles each letter
    // instead of looping. An empty or null pattern leaves the text alone, and a null replacement
    // deletes every match.
    ReplaceAll(s, "a", "aa");
    EXPECT_EQ(s, "aaaaaa");
    ReplaceAll(s, "", "x");
    EXPECT_EQ(s, "aaaaaa");
    ReplaceAll(s, nullptr, "x");
    EXPECT_EQ(s, "aaaaaa");
    ReplaceAll(s, "aa", nullptr);
    EXPECT_EQ(s, "");

    std::string path = "a\\b\\c";
    ReplaceChar(path, '\\', '/');
    EXPECT_EQ(path, "a/b/c");
}

TEST(EditTest, EraseCharsInPlace)
{
    char text[] = "abcdef";
    // Removes up to count characters from a position, clipping at the end. A start past the end,
    // or a null text, leaves everything as it is.
    EraseChars(text, 1, 2);
    EXPECT_STREQ(text, "adef");
    EraseChars(text, 2, 100);
    EXPECT_STREQ(text, "ad");
    EraseChars(text, 5, 1);
    EraseChars(static_cast<char*>(nullptr), 0, 1);
    EXPECT_STREQ(text, "ad");

    std::string s = "abcdef";
    EraseChars(s, 4, 10);
    EXPECT_EQ(s, "abcd");
    EraseChars(s, 0, 0);
    EXPECT_EQ(s, "abcd");
}

TEST(SplitTest, PiecesBetweenSeparators)
{
    using Pieces = std::vector<std::string>;
    // A separator at the very end adds no empty piece, but one at the start or between two
    // separators does. Empty text gives no pieces at all.
    EXPECT_EQ(SplitString("", ','), Pieces {});
    EXPECT_EQ(SplitString(",", ','), Pieces { "" });
    EXPECT_EQ(SplitString(",a", ','), (Pieces { "", "a" }));
    EXPECT_EQ(SplitString("a,,b,", ','), (Pieces { "a", "", "b" }));
    // Each character of the set acts as a separator, and a null set leaves the text whole.
    EXPECT_EQ(SplitStringBy("a b;c", " ;"), (Pieces { "a", "b", "c" }));
    EXPECT_EQ(SplitStringBy("a b", nullptr), Pieces { "a b" });
}

enum class Direction { Up };
template <class T> struct Box { };

TEST(TypeNameTest, ReadableQualifiedNames)
{
    // Names are demangled and fully qualified, with anonymous namespaces written as "(anonymous
    // namespace)". Nested template closers have no space between them.
    EXPECT_EQ(GetTypeName(typeid(Direction)), "(anonymous namespace)::Direction");
    EXPECT_EQ(GetTypeName(typeid(std::string)).find("> "), std::string::npos);
    EXPECT_EQ(GetTypeName(typeid(Box<Box<int>>)), "(anonymous namespace)::Box<(anonymous namespace)::Box<int>>");
}

} // namespace
