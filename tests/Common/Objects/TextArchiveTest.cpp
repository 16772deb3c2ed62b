/*
 * Drives the text archive writer and reader through an in-memory stream and pins down the exact
 * text layout. Written runs a sequence of OTextArchive calls and returns what reached the stream,
 * so each writer test compares a whole string. TextReader feeds a string back through
 * ITextArchive, so round trips and hand-written input can be checked. Every Begin call must be
 * closed by its matching End call in reverse order. The death tests show that breaking this,
 * naming the wrong tag or field, or nesting too deep ends the process with code 1.
 */
#include "Common/Objects/ITextArchive.h"
#include "Common/Objects/OTextArchive.h"

#include "Common/Storage/MemoryStream.h"
#include "tests/Common/Objects/FatalText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace Zobrel;
using ObjectsTest::Literally;

namespace {

// Writes a field whose value is a single-line collection of two ints, which comes out as, for
// example, "TexPosition [ 16 16 ]". Each value sits inside its own BeginItem/EndItem pair.
void WriteIntPair(OArchive& archive, const char* field, int a, int b)
{
    archive.BeginField(field);
    archive.BeginCollection(false);
    for (int value : { a, b }) {
        archive.BeginItem();
        archive.WriteInt(value);
        archive.EndItem();
    }
    archive.EndCollection();
    archive.EndField();
}

// The calls behind a font with one character.
void WriteFont(OArchive& archive)
{
    archive.BeginStructure("Zobrel::Font");
    archive.BeginField("Characters");
    // true asks for a multi-line collection, with each item on its own line one tab deeper, as the
    // first test's expected text shows. false keeps the items on the field's line.
    archive.BeginCollection(true);
    archive.BeginItem();
    archive.BeginStructure("Zobrel::FontChar");
    archive.BeginField("CharCode");
    archive.WriteInt(32);
    archive.EndField();
    WriteIntPair(archive, "TexPosition", 16, 16);
    WriteIntPair(archive, "TexSize", 2, 72);
    WriteIntPair(archive, "ACWidths", 0, 16);
    archive.EndStructure();
    archive.EndItem();
    archive.EndCollection();
    archive.EndField();
    archive.EndStructure();
}

// Builds a fresh stream and archive for each call, so outputs never mix. flags picks the line
// ends: 0 gives plain "\n" and CR_LF_LINE_ENDS gives "\r\n".
std::string Written(int flags, void (*write)(OArchive&))
{
    MemoryStream stream;
    OTextArchive archive(stream, flags);
    write(archive);
    return stream.GetContentsAsString();
}

// Members are constructed in declaration order, so stream exists before archive is built over it.
// Swapping the two declarations would hand the archive an unconstructed stream.
struct TextReader {
    // "test" is the source name that GetSourceName returns and that error messages quote, as in
    // the nesting-limit message at the end.
    explicit TextReader(const std::string& text)
        : stream(text.data(), static_cast<int>(text.size()), 0)
        , archive(stream, "test")
    {
    }
    MemoryStream stream;
    ITextArchive archive;
};

TEST(TextArchive, WritesNestedLayoutWithTabsAndTheChosenLineEnds)
{
    const std::string expected = "\"Zobrel::Font\" {\r\n"
                                 "\tCharacters [\r\n"
                                 "\t\t\"Zobrel::FontChar\" {\r\n"
                                 "\t\t\tCharCode 32\r\n"
                                 "\t\t\tTexPosition [ 16 16 ]\r\n"
                                 "\t\t\tTexSize [ 2 72 ]\r\n"
                                 "\t\t\tACWidths [ 0 16 ]\r\n"
                                 "\t\t}\r\n"
                                 "\t]\r\n"
                                 "}\r\n";
    EXPECT_EQ(Written(OTextArchive::CR_LF_LINE_ENDS, WriteFont), expected);

    // Removing every '\r' from the CR-LF form gives the expected LF form, so the two outputs must
    // differ only in their line ends.
    std::string withLineFeeds = expected;
    for (size_t at; (at = withLineFeeds.find('\r')) != std::string::npos;)
        withLineFeeds.erase(at, 1);
    EXPECT_EQ(Written(0, WriteFont), withLineFeeds);
}

TEST(TextArchive, WritesLeafValuesInTheirFixedForms)
{
    // Leaf values take fixed forms. Floats have five decimals, NaN is written as 0, and a tiny
    // negative value becomes "-0.00000" with its sign kept. Unsigned values go up to 4294967295,
    // hex is "0x" plus eight upper-case digits, bools are words, and an empty collection is "[ ]".
    const std::string text = Written(0, [](OArchive& archive) {
        archive.BeginStructure("T");
        archive.BeginField("Values");
        archive.BeginCollection(false);
        auto item = [&](auto write) { archive.BeginItem(); write(); archive.EndItem(); };
        item([&] { archive.WriteFloat(0.5f); });
        item([&] { archive.WriteFloat(-12.25f); });
        item([&] { archive.WriteFloat(NAN); });
        item([&] { archive.WriteFloat(-0.000001f); });
        item([&] { archive.WriteInt(-3); });
        item([&] { archive.WriteUInt(4294967295u); });
        item([&] { archive.WriteHex(0xFFu); });
        item([&] { archive.WriteBool(true); });
        item([&] { archive.WriteBool(false); });
        archive.EndCollection();
        archive.EndField();
        archive.BeginField("Empty");
        archive.BeginCollection(false);
        archive.EndCollection();
        archive.EndField();
        archive.EndStructure();
    });
    EXPECT_EQ(text,
        "\"T\" {\n"
        "\tValues [ 0.50000 -12.25000 0 -0.00000 -3 4294967295 0x000000FF true false ]\n"
        "\tEmpty [ ]\n"
        "}\n");
}

// Inside a single-line collection a nested structure is also written inline, with spaces where its
// line breaks would be: "\"Inner\" { A 1 }".
TEST(TextArchive, StructureInsideSingleLineCollectionStaysOnTheLine)
{
    const std::string text = Written(0, [](OArchive& archive) {
        archive.BeginStructure("Outer");
        archive.BeginField("List");
        archive.BeginCollection(false);
        archive.BeginItem();
        archive.BeginStructure("Inner");
        archive.BeginField("A");
        archive.WriteInt(1);
        archive.EndField();
        archive.EndStructure();
        archive.EndItem();
        archive.EndCollection();
        archive.EndField();
        archive.EndStructure();
    });
    EXPECT_EQ(text, "\"Outer\" {\n\tList [ \"Inner\" { A 1 } ]\n}\n");
}

// Even with no fields the writer puts the closing brace on its own line. The reader reports the
// structure end straight after BeginStructure.
TEST(TextArchive, EmptyStructureReadsBackAtItsEnd)
{
    const std::string text = Written(0, [](OArchive& archive) {
        archive.BeginStructure("Zobrel::Object");
        archive.EndStructure();
    });
    EXPECT_EQ(text, "\"Zobrel::Object\" {\n}\n");
    TextReader reader(text);
    EXPECT_EQ(reader.archive.BeginStructure(), "Zobrel::Object");
    EXPECT_TRUE(reader.archive.AtStructureEnd());
    reader.archive.EndStructure();
}

TEST(TextArchive, EveryByteOfAStringReadsBackUnchanged)
{
    // The value mixes a tab, a line feed, a carriage return, both quote kinds, a backslash, a
    // two-byte UTF-8 sequence and the reader's comment marker '#'.
    const std::string value = "tab\t lf\n cr\r \"double\" 'single' back\\slash \xC3\xA9 #";
    const std::string text = Written(0, [](OArchive& archive) {
        archive.WriteString("tab\t lf\n cr\r \"double\" 'single' back\\slash \xC3\xA9 #");
    });
    // No raw tab, line feed or carriage return may reach the text, so the writer must escape them.
    // ReadString must undo every escape to give back the same bytes.
    EXPECT_EQ(text.find_first_of("\t\n\r"), std::string::npos);
    TextReader reader(text);
    EXPECT_EQ(reader.archive.ReadString(), value);
}

TEST(TextArchive, InfinityIsWrittenAsTheLargestFloatAndReadsBack)
{
    const std::string text = Written(0, [](OArchive& archive) {
        archive.BeginCollection(false);
        for (float value : { INFINITY, -INFINITY }) {
            archive.BeginItem();
            archive.WriteFloat(value);
            archive.EndItem();
        }
        archive.EndCollection();
    });
    // Neither infinity appears as "inf". Each is stored as the largest finite float, so they read
    // back as FLT_MAX and -FLT_MAX rather than as infinities.
    EXPECT_EQ(text.find("inf"), std::string::npos);
    TextReader reader(text);
    reader.archive.BeginCollection();
    EXPECT_EQ(reader.archive.ReadFloat(), FLT_MAX);
    EXPECT_EQ(reader.archive.ReadFloat(), -FLT_MAX);
    reader.archive.EndCollection();
}

TEST(TextArchive, ReaderToleratesQuotesCommentsAndLineBreaks)
{
    // Hand-written input: a '#' comment runs to the line end and single quotes work like double
    // ones. Tokens need no space between them, line breaks and tabs separate values, and hex
    // digits may be lower case.
    TextReader reader("# a scene\n'Zobrel::Font'{Values[1 # one\n 2.5\n\t-3]Name 'x' Color 0xff}");
    // Peeking does not consume the tag, so the following BeginStructure still sees and returns it.
    EXPECT_EQ(reader.archive.PeekStructureTag(), "Zobrel::Font");
    EXPECT_EQ(reader.archive.BeginStructure(), "Zobrel::Font");
    EXPECT_EQ(reader.archive.PeekFieldName(), "Values");
    EXPECT_EQ(reader.archive.ReadFieldName(), "Values");
    reader.archive.BeginCollection();
    std::vector<float> values;
    // Reads values until the closing bracket, so the count comes from the text: three here, with
    // the "# one" comment skipped.
    while (!reader.archive.AtCollectionEnd())
        values.push_back(reader.archive.ReadFloat());
    reader.archive.EndCollection();
    EXPECT_EQ(values, (std::vector<float> { 1, 2.5f, -3 }));
    EXPECT_EQ(reader.archive.ReadFieldName(), "Name");
    EXPECT_EQ(reader.archive.ReadString(), "x");
    EXPECT_EQ(reader.archive.ReadFieldName(), "Color");
    EXPECT_EQ(reader.archive.ReadHex(), 0xFFu);
    EXPECT_TRUE(reader.archive.AtStructureEnd());
    reader.archive.EndStructure();
    EXPECT_EQ(reader.archive.GetSourceName(), "test");
}

TEST(TextArchiveDeathTest, UnbalancedWriterCallsAreFatal)
{
    MemoryStream stream;
    OTextArchive archive(stream, 0);
    // EXPECT_EXIT runs the statement in a child process. Calling EndItem while a field rather than
    // an item is open is the mismatch.
    EXPECT_EXIT(
        {
            archive.BeginStructure("T");
            archive.BeginField("F");
            archive.EndItem();
        },
        testing::ExitedWithCode(1), "Mismatch archive context");
    // The first block ran in a child, so this archive in the parent still has nothing open.
    // EndStructure with no open structure is therefore a mismatch of its own.
    EXPECT_EXIT(archive.EndStructure(), testing::ExitedWithCode(1), "Mismatch archive context");
}

TEST(TextArchiveDeathTest, ExpectedTagsAndFieldsAreChecked)
{
    TextReader reader("'Zobrel::Font' { Size 1 }");
    EXPECT_EXIT(reader.archive.ExpectStructure("Zobrel::Image"), testing::ExitedWithCode(1),
        "Unexpected structure tag: Zobrel::Font");
    // The failed ExpectStructure also ran in a child, so the reader is still at the start. This
    // call succeeds and leaves "Size" as the next field name.
    reader.archive.ExpectStructure("Zobrel::Font");
    EXPECT_EXIT(reader.archive.ExpectField("Name"), testing::ExitedWithCode(1), "Unexpected field name: Size");
}

TEST(TextArchiveDeathTest, DeepNestingIsRejectedBeforeTheStackRunsOut)
{
    // Builds one more '[' than MAX_DEPTH, so the last of the MAX_DEPTH + 1 BeginCollection calls
    // has to fail with the depth message.
    std::string text;
    for (int i = 0; i <= ArchiveNesting::MAX_DEPTH; ++i)
        text += "[";
    TextReader reader(text);
    EXPECT_EXIT(
        {
            for (int i = 0; i <= ArchiveNesting::MAX_DEPTH; ++i)
                reader.archive.BeginCollection();
        },
        testing::ExitedWithCode(1), Literally("Archive \"test\" nests structures and collections more than 1024 deep"));
}

} // namespace
