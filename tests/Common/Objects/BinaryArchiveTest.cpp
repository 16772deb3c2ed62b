/*
 * Checks the binary archive's word layout against hand-built word lists, reads those lists back,
 * and checks that damaged input ends the process with a message naming the archive. Writers save
 * into a MemoryStream, and WordsOf splits the result into 32-bit words. BinaryReader turns a word
 * list back into a stream with an IBinaryArchive over it. The tests show the layout: word 0 links
 * to the first end word, each structure or collection closes with an end word, and strings are a
 * length followed by zero-padded characters. A stream with no end words starts with 0xFFFFFFFF.
 */
#include "Common/Objects/IBinaryArchive.h"
#include "Common/Objects/ITextArchive.h"
#include "Common/Objects/OBinaryArchive.h"
#include "Common/Objects/OTextArchive.h"

#include "Common/Core/Vector2.h"
#include "Common/Storage/MemoryStream.h"
#include "tests/Common/Objects/FatalText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Zobrel;
using ObjectsTest::Literally;

namespace {

using Words = std::vector<uint32_t>;

// Copies the saved bytes into words in memory order, so expectations built with Chars compare byte
// for byte with what the archive wrote.
Words WordsOf(const OBinaryArchive& archive)
{
    MemoryStream stream;
    archive.SaveToStream(stream);
    const std::string bytes = stream.GetContentsAsString();
    Words words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    return words;
}

// Packs four characters in memory order, the same order WordsOf reads them, so the word matches
// the archive's bytes on either byte order. The fifth array slot is the literal's terminator and
// is not copied.
uint32_t Chars(const char (&four)[5])
{
    uint32_t word;
    std::memcpy(&word, four, 4);
    return word;
}

// The stream is declared before the archive so that it is constructed first, since the archive's
// constructor reads from it.
struct BinaryReader {
    // The comma expression seeks past the skipBytes leading zero bytes before the archive is made,
    // since the archive loads from the stream's current position.
    explicit BinaryReader(const Words& words, int skipBytes = 0)
        : stream(Bytes(words, skipBytes).data(), static_cast<int>(Bytes(words, skipBytes).size()), 0)
        , archive((stream.Seek(skipBytes, 0), stream), "table.bin")
    {
    }
    // Prepends skipBytes zero bytes to the raw bytes of the words.
    static std::string Bytes(const Words& words, int skipBytes)
    {
        return std::string(skipBytes, '\0') + std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4);
    }
    MemoryStream stream;
    IBinaryArchive archive;
};

// Word 0 holds 10, which links to the end word at index 10. Words 1 to 5 hold the 16-character
// tag, words 6 to 8 the 8-character field name, word 9 the value 65, and word 10 the end word,
// whose 0xFFFFFFFF closes the chain.
const Words FONT_CHAR_EXAMPLE = { 10, 16, Chars("Zobr"), Chars("el::"), Chars("Font"), Chars("Char"), 8, Chars("Char"),
    Chars("Code"), 65, 0xFFFFFFFF };

TEST(BinaryArchive, WritesTheLinkedWordFormat)
{
    OBinaryArchive archive;
    archive.BeginStructure("Zobrel::FontChar");
    archive.BeginField("CharCode");
    archive.WriteInt(65);
    archive.EndField();
    archive.EndStructure();
    EXPECT_EQ(WordsOf(archive), FONT_CHAR_EXAMPLE);
}

TEST(BinaryArchive, ReadsTheLinkedWordFormat)
{
    BinaryReader reader(FONT_CHAR_EXAMPLE);
    EXPECT_EQ(reader.archive.PeekStructureTag(), "Zobrel::FontChar");
    EXPECT_EQ(reader.archive.BeginStructure(), "Zobrel::FontChar");
    EXPECT_FALSE(reader.archive.AtStructureEnd());
    EXPECT_EQ(reader.archive.PeekFieldName(), "CharCode");
    EXPECT_EQ(reader.archive.ReadFieldName(), "CharCode");
    EXPECT_EQ(reader.archive.ReadInt(), 65);
    EXPECT_TRUE(reader.archive.AtStructureEnd());
    reader.archive.EndStructure();
    EXPECT_EQ(reader.archive.GetSourceName(), "table.bin");
}

TEST(BinaryArchive, StringsTakeTheirLengthAndWholeWords)
{
    const struct {
        const char* text;
        Words words;
    } cases[] = {
        { "", { 0 } },
        { "a", { 1, Chars("a\0\0\0") } },
        { "abcd", { 4, Chars("abcd") } },
        { "abcde", { 5, Chars("abcd"), Chars("e\0\0\0") } },
    };
    for (const auto& c : cases) {
        OBinaryArchive archive;
        archive.WriteString(c.text);
        // A lone value has no end words, so the head word is 0xFFFFFFFF.
        Words expected = { 0xFFFFFFFF };
        expected.insert(expected.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(WordsOf(archive), expected) << c.text;
        BinaryReader reader(expected);
        EXPECT_EQ(reader.archive.ReadString(), c.text);
    }
}

TEST(BinaryArchive, BoolsAreAllBitsAndAnyNonZeroWordIsTrue)
{
    OBinaryArchive archive;
    archive.WriteBool(true);
    archive.WriteBool(false);
    EXPECT_EQ(WordsOf(archive), (Words { 0xFFFFFFFF, 0xFFFFFFFF, 0 }));
    // The middle word, 2, reads as true, so reading tests for non-zero rather than for all bits
    // set.
    BinaryReader reader({ 0xFFFFFFFF, 2, 0 });
    EXPECT_TRUE(reader.archive.ReadBool());
    EXPECT_FALSE(reader.archive.ReadBool());
}

TEST(BinaryArchive, EmptyCollectionIsOnlyItsEndWord)
{
    OBinaryArchive archive;
    archive.BeginCollection(true);
    archive.EndCollection();
    const Words words = WordsOf(archive);
    // Head 1 links to the end word at index 1; an empty collection writes nothing else.
    EXPECT_EQ(words, (Words { 1, 0xFFFFFFFF }));
    BinaryReader reader(words);
    reader.archive.BeginCollection();
    EXPECT_TRUE(reader.archive.AtCollectionEnd());
    reader.archive.EndCollection();
}

TEST(BinaryArchive, LoadsFromTheStreamPosition)
{
    // Four zero bytes precede the words, so reading the tag proves the archive starts at the
    // stream position rather than at byte 0.
    BinaryReader reader(FONT_CHAR_EXAMPLE, 4);
    EXPECT_EQ(reader.archive.BeginStructure(), "Zobrel::FontChar");
}

// The same calls through either format give the same values; binary also
// keeps floats exactly.
TEST(BinaryArchive, CarriesWhatTheTextFormatCarries)
{
    auto write = [](OArchive& archive) {
        archive.BeginStructure("Zobrel::Sample");
        archive.BeginField("List");
        archive.BeginCollection(true);
        for (int i = 0; i < 3; ++i) {
            archive.BeginItem();
            archive.BeginStructure("Zobrel::Item");
            archive.BeginField("F");
            // Multiples of 0.125 are exact in binary floating point, so both formats give the same
            // six-decimal strings.
            archive.WriteFloat(0.125f * i);
            archive.EndField();
            archive.EndStructure();
            archive.EndItem();
        }
        archive.EndCollection();
        archive.EndField();
        auto field = [&](const char* name, auto write) {
            archive.BeginField(name);
            write();
            archive.EndField();
        };
        field("I", [&] { archive.WriteInt(-7); });
        field("U", [&] { archive.WriteUInt(4000000000u); });
        // 0x80FF00FF is above the int range and reads back as its decimal value, 2164195583.
        field("H", [&] { archive.WriteHex(0x80FF00FFu); });
        field("B", [&] { archive.WriteBool(true); });
        field("S", [&] { archive.WriteString("text"); });
        archive.EndStructure();
    };
    auto read = [](IArchive& archive) {
        std::vector<std::string> seen;
        seen.push_back(archive.BeginStructure());
        seen.push_back(archive.ReadFieldName());
        archive.BeginCollection();
        while (!archive.AtCollectionEnd()) {
            archive.BeginItem();
            seen.push_back(archive.BeginStructure());
            seen.push_back(archive.ReadFieldName());
            seen.push_back(std::to_string(archive.ReadFloat()));
            archive.EndField();
            archive.EndStructure();
            archive.EndItem();
        }
        archive.EndCollection();
        archive.EndField();
        auto field = [&](auto read) {
            seen.push_back(archive.ReadFieldName());
            seen.push_back(read());
            archive.EndField();
        };
        field([&] { return std::to_string(archive.ReadInt()); });
        field([&] { return std::to_string(archive.ReadUInt()); });
        field([&] { return std::to_string(archive.ReadHex()); });
        field([&] { return std::string(archive.ReadBool() ? "true" : "false"); });
        field([&] { return archive.ReadString(); });
        EXPECT_TRUE(archive.AtStructureEnd());
        archive.EndStructure();
        return seen;
    };

    OBinaryArchive binaryOut;
    write(binaryOut);
    MemoryStream binary;
    binaryOut.SaveToStream(binary);
    // Rewound because the reader starts at the stream's current position.
    binary.Seek(0, 0);
    IBinaryArchive binaryIn(binary, "binary");

    MemoryStream text;
    OTextArchive textOut(text, 0);
    write(textOut);
    text.Seek(0, 0);
    ITextArchive textIn(text, "text");

    const std::vector<std::string> expected = { "Zobrel::Sample", "List", "Zobrel::Item", "F", "0.000000",
        "Zobrel::Item", "F", "0.125000", "Zobrel::Item", "F", "0.250000", "I", "-7", "U", "4000000000", "H",
        "2164195583", "B", "true", "S", "text" };
    EXPECT_EQ(read(binaryIn), expected);
    EXPECT_EQ(read(textIn), expected);
}

struct Damage {
    const char* what;
    Words words;
    std::function<void(IArchive&)> read;
    const char* message;
};

TEST(BinaryArchiveDeathTest, DamagedArchivesAreFatalAndNameTheArchive)
{
    const auto readString = [](IArchive& archive) { archive.ReadString(); };
    const auto readInt = [](IArchive& archive) { archive.ReadInt(); };
    const auto readVector2 = [](IArchive& archive) {
        Vector2 value;
        archive.ReadVector2(value);
    };
    const auto endStructure = [](IArchive& archive) {
        archive.BeginStructure();
        archive.EndStructure();
    };
    // Each word list breaks one rule: a head outside the words or pointing at itself, a value or
    // Vector2 with too few words, or a string length beyond the words. For the string case, 9
    // characters need three words but only one is there, and a 0xFFFFFFFF length gets the same
    // message. The last two cases are an end word linking backwards and fields that stop before
    // the structure's end word.
    const Damage damages[] = {
        { "empty", {}, readInt, "it is empty" },
        { "head past the end", { 5 }, readInt, "an end word points outside the archive" },
        { "head at itself", { 0 }, readInt, "an end word points outside the archive" },
        { "value past the end", { 0xFFFFFFFF }, readInt, "it ends before the value" },
        { "tuple past the end", { 0xFFFFFFFF, 0 }, readVector2, "it ends before the value" },
        { "string length past the end", { 0xFFFFFFFF, 9, Chars("abcd") }, readString, "a string runs past its end" },
        { "huge string length", { 0xFFFFFFFF, 0xFFFFFFFF }, readString, "a string runs past its end" },
        { "string past the end", { 0xFFFFFFFF }, readString, "it ends before the string" },
        { "end word linking backwards", { 3, 1, Chars("T\0\0\0"), 1 }, endStructure,
            "an end word points outside the archive" },
        { "structure ending early", { 4, 1, Chars("T\0\0\0"), 7, 0xFFFFFFFF }, endStructure,
            "a structure or collection does not end at its end word" },
    };
    for (const Damage& damage : damages) {
        // Each case runs in a child process, and the expected message carries table.bin, the name
        // BinaryReader gives its archive.
        EXPECT_EXIT(
            {
                BinaryReader reader(damage.words);
                damage.read(reader.archive);
            },
            testing::ExitedWithCode(1),
            Literally(std::string("Stream read error in binary archive \"table.bin\": ") + damage.message))
            << damage.what;
    }
}

TEST(BinaryArchiveDeathTest, SizeMustBeWholeWords)
{
    // Six bytes is not a multiple of 4, so constructing the archive alone is fatal.
    EXPECT_EXIT(
        {
            MemoryStream stream("123456", 6, 0);
            IBinaryArchive archive(stream, "six");
        },
        testing::ExitedWithCode(1), "Stream size for IBinaryArchive must be multiple of 4!");
}

} // namespace
