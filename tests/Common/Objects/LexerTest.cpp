/*
 * Exercises the Lexer over in-memory streams, mostly through tables: each row feeds one text to
 * one read operation on a fresh lexer and checks both the token returned and the bytes left
 * unread, so every reader's stopping point is pinned as well as its result. Other tests check that
 * peeks restore the stream position, that line numbers are derived from the position without
 * moving it, and that a leading byte-order mark is skipped when the lexer is built. Malformed
 * input is fatal: the death tests require exit code 1 and a message that names the line and quotes
 * it.
 */
#include "Common/Storage/Lexer.h"

#include "Common/Storage/MemoryStream.h"
#include "tests/Common/Objects/FatalText.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Zobrel;
using ObjectsTest::Literally;

namespace {

using Operation = std::function<std::string(Lexer&)>;

// Each Operation turns its result into a string so readings of different kinds share one table;
// numbers go through std::to_string, so floats show six decimals, e.g. "-.25" becomes "-0.250000".
const Operation Identifier = [](Lexer& lexer) { return lexer.ReadIdentifier(); };
const Operation QuotedString = [](Lexer& lexer) { return lexer.ReadQuotedString(); };
const Operation Int = [](Lexer& lexer) { return std::to_string(lexer.ReadInt()); };
const Operation UInt = [](Lexer& lexer) { return std::to_string(lexer.ReadUInt()); };
const Operation Float = [](Lexer& lexer) { return std::to_string(lexer.ReadFloat()); };
const Operation Hex = [](Lexer& lexer) { return std::to_string(lexer.ReadHex()); };
const Operation Bool = [](Lexer& lexer) { return std::string(lexer.ReadBool() ? "true" : "false"); };

// One successful read: the input text, the operation run once on it, the expected string result
// and the expected unread tail.
struct Reading {
    std::string text;
    Operation operation;
    std::string result;
    std::string rest; // what the stream holds afterwards
};

struct Failure {
    std::string text;
    Operation operation;
    std::string message;
};

// Takes the bytes from the stream's current position to its end, which is how the tables see
// exactly where a reader stopped.
std::string Remaining(MemoryStream& stream)
{
    return stream.GetContentsAsString().substr(stream.GetPosition());
}

TEST(Lexer, ReadsEachTokenKindAndLeavesTheRest)
{
    // Rows worth noting: "4294967296" read as UInt gives "0", since 2^32 wraps to 0 rather than
    // failing; "2.5e3" stops before "e3", so no exponent is read; "12#note\n" leaves the comment
    // unread, so blanks after a token are not consumed; "Pos.X" keeps the dot while "a_b" stops at
    // the underscore; "=3" yields an empty identifier instead of an error; "0x1G" stops at the
    // first non-hex digit.
    const Reading readings[] = {
        { "   # note\n  'abc' x", QuotedString, "abc", " x" },
        { "'say \"hi\"'", QuotedString, "say \"hi\"", "" },
        { "\"it's\"", QuotedString, "it's", "" },
        { "\"a\\tb\\n\\r\\\\\\'\\\"\"", QuotedString, "a\tb\n\r\\'\"", "" },
        { "\"# \xE9\r\"", QuotedString, "# \xE9\r", "" },
        { "-12", Int, "-12", "" },
        { "+007", Int, "7", "" },
        { "-0", Int, "0", "" },
        { "12abc", Int, "12", "abc" },
        { "12#note\n", Int, "12", "#note\n" },
        { "4294967295", UInt, "4294967295", "" },
        { "4294967296", UInt, "0", "" },
        { "-.25", Float, "-0.250000", "" },
        { "3.", Float, "3.000000", "" },
        { "+.5", Float, "0.500000", "" },
        { "2.5e3", Float, "2.500000", "e3" },
        { "0x1f", Hex, "31", "" },
        { "0x000000001", Hex, "1", "" },
        { "0x0", Hex, "0", "" },
        { "0xffffffff", Hex, "4294967295", "" },
        { "0x1G", Hex, "1", "G" },
        { "1", Bool, "true", "" },
        { "0", Bool, "false", "" },
        { "false", Bool, "false", "" },
        { "  Pos.X=3", Identifier, "Pos.X", "=3" },
        { "a_b", Identifier, "a", "_b" },
        { "=3", Identifier, "", "=3" },
    };
    for (const Reading& reading : readings) {
        MemoryStream stream(reading.text.data(), static_cast<int>(reading.text.size()), 0);
        Lexer lexer(stream);
        EXPECT_EQ(reading.operation(lexer), reading.result) << reading.text;
        EXPECT_EQ(Remaining(stream), reading.rest) << reading.text;
    }
}

TEST(Lexer, PeeksRestoreThePositionBlanksIncluded)
{
    const std::string text = "   # comment\n  'abc' Name";
    MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
    Lexer lexer(stream);
    // PeekChar skips the blanks and the comment to report the quote, yet the position check below
    // is still 0, so peeks restore even the whitespace they skipped.
    EXPECT_EQ(lexer.PeekChar(), '\'');
    EXPECT_EQ(lexer.PeekQuotedString(), "abc");
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(lexer.ReadQuotedString(), "abc");
    EXPECT_EQ(lexer.PeekIdentifier(), "Name");
    EXPECT_EQ(lexer.ReadIdentifier(), "Name");
    EXPECT_TRUE(lexer.IsEof());
    // At the end of the stream PeekChar returns the char with value -1.
    EXPECT_EQ(lexer.PeekChar(), static_cast<char>(-1));
}

TEST(Lexer, CommentWithoutLineEndRunsToTheEnd)
{
    const std::string text = "  # to the end";
    MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
    Lexer lexer(stream);
    lexer.SkipWhitespace();
    EXPECT_TRUE(lexer.IsEof());
}

TEST(Lexer, ExpectedWordComparesOnlyItsOwnLength)
{
    // Expect with a word compares only its four letters against "truest", so the call succeeds and
    // leaves "st" unread.
    const std::string text = " { truest";
    MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
    Lexer lexer(stream);
    lexer.Expect('{');
    lexer.Expect(std::string("true"));
    EXPECT_EQ(Remaining(stream), "st");
}

TEST(Lexer, LineNumbersCountLineFeedsBeforeThePosition)
{
    const std::string text = "a\nb\r\nc d";
    MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
    Lexer lexer(stream);
    EXPECT_EQ(lexer.GetLineNumber(), 1);
    stream.Seek(5, 0);
    EXPECT_EQ(lexer.GetLineNumber(), 3);
    EXPECT_EQ(stream.GetPosition(), 5);
    stream.Seek(0, 2);
    EXPECT_EQ(lexer.GetLineNumber(), -1);
}

// Windows editors start texts with the UTF-8 byte-order mark; only the
// stream's very first bytes can be one.
TEST(Lexer, AByteOrderMarkAtTheStartIsSkipped)
{
    // Only a full three-byte mark at position 0 is skipped; two of its bytes, or a whole mark
    // after a blank, stay in the stream untouched.
    const struct {
        std::string text;
        int position;
        std::string rest;
    } cases[] = {
        { "\xEF\xBB\xBF'abc' x", 0, "'abc' x" },
        { "\xEF\xBB\xBF", 0, "" },
        { "\xEF\xBB'abc'", 0, "\xEF\xBB'abc'" },
        { " \xEF\xBB\xBF'abc'", 1, "\xEF\xBB\xBF'abc'" },
    };
    for (const auto& c : cases) {
        MemoryStream stream(c.text.data(), static_cast<int>(c.text.size()), 0);
        stream.Seek(c.position, 0);
        Lexer lexer(stream);
        EXPECT_EQ(Remaining(stream), c.rest) << c.text;
    }
}

TEST(LexerDeathTest, ErrorsNameTheLineAndQuoteIt)
{
    // Notable refusals: "12" read as Hex fails, so the 0x prefix is required; "0x100000000" needs
    // more than 32 bits; "True" fails, so boolean words are case sensitive; a minus followed by a
    // blank is not an integer.
    const Failure failures[] = {
        { "\"a\\qb\"", QuotedString, "Invalid escape sequence" },
        { "\"a\\", QuotedString, "Invalid escape sequence" },
        { "\"abc\ndef\"", QuotedString, "Illegal EOL found inside quoted string" },
        { "\"abc", QuotedString, "Unterminated string" },
        { "abc", QuotedString, "Illegal symbol found near quoted string" },
        { "- 12", Int, "Couldn't find expected integer expression" },
        { "-1", UInt, "Couldn't find expected integer expression" },
        { ".", Float, "Couldn't find expected floating-point expression" },
        { "-", Float, "Couldn't find expected floating-point expression" },
        { "0X", Hex, "Invalid number" },
        { "0x0x1", Hex, "Invalid number" },
        { "0x100000000", Hex, "Invalid number" },
        { "12", Hex, "Invalid number" },
        { "True", Bool, "Couldn't find expected boolean expression" },
        { "}", [](Lexer& lexer) { lexer.Expect('{'); return std::string(); }, "Couldn't get expected '{'" },
        { "tru", [](Lexer& lexer) { lexer.Expect(std::string("true")); return std::string(); },
            "Couldn't get expected 'true'" },
    };
    for (const Failure& failure : failures) {
        MemoryStream stream(failure.text.data(), static_cast<int>(failure.text.size()), 0);
        Lexer lexer(stream);
        // Literally escapes the regular-expression characters, so messages with quotes and braces
        // must appear word for word after " Error: ".
        EXPECT_EXIT(failure.operation(lexer), testing::ExitedWithCode(1), Literally(" Error: " + failure.message))
            << failure.text;
    }
}

TEST(LexerDeathTest, MessageQuotesTheFailingLine)
{
    const std::string text = "a\nb\nc d";
    MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
    Lexer lexer(stream);
    lexer.ReadIdentifier();
    lexer.ReadIdentifier();
    EXPECT_EXIT(lexer.ReadInt(), testing::ExitedWithCode(1),
        Literally("Syntax error on line 3.\n Error: Couldn't find expected integer expression\n Line was: c d"));
}

TEST(LexerDeathTest, TheQuotedFirstLineLeavesOutTheByteOrderMark)
{
    const std::string text = "\xEF\xBB\xBF" "abc";
    MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
    Lexer lexer(stream);
    EXPECT_EXIT(lexer.ReadInt(), testing::ExitedWithCode(1),
        Literally("Syntax error on line 1.\n Error: Couldn't find expected integer expression\n Line was: abc"));
}

TEST(LexerDeathTest, ErrorAtTheEndNamesLineMinusOneAndQuotesTheFirst)
{
    // ReadInt meets only the trailing blank and the end of the stream, where the line number is
    // -1; the line quoted in that case is the first one, "first".
    const std::string text = "first\nsecond ";
    MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
    Lexer lexer(stream);
    EXPECT_EXIT({ lexer.ReadIdentifier(); lexer.ReadIdentifier(); lexer.ReadInt(); }, testing::ExitedWithCode(1),
        Literally("Syntax error on line -1.\n Error: Couldn't find expected integer expression\n Line was: first"));
}

} // namespace
