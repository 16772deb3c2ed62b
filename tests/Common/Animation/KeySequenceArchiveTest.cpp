/*
 * Tests how a TypedKeySequence writes its frames, attributes and values to text and binary
 * archives and reads them back. WriteKeys and ReadKeys wrap the sequence's own Write and Read in a
 * structure named Keys. ExpectRoundTrip runs both forms and compares counts, frames, attributes
 * and values, using a comparison chosen per value type. Other tests check the exact text layout,
 * that reading sorts by frame and merges into keys already held, and that malformed fields end the
 * process with exit code 1.
 */
#include "ArchiveRoundTrip.h"

#include "Common/Animation/TypedKeySequence.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zobrel;
using namespace AnimationTest;

namespace {

// Key fields stand inside an animator's structure; a bare one holds them here.
template <typename T>
std::string WriteKeys(ArchiveForm form, const TypedKeySequence<T>& keys)
{
    // The structure is opened before Write and closed after it, so the three key fields sit inside
    // one named block, which is the shape ReadKeys expects.
    return WriteArchive(form, [&](OArchive& archive) {
        archive.BeginStructure("Keys");
        keys.Write(archive);
        archive.EndStructure();
    });
}

template <typename T>
void ReadKeys(ArchiveForm form, const std::string& bytes, TypedKeySequence<T>& keys)
{
    ReadArchive(form, bytes, [&](IArchive& archive) {
        // The structure is entered without naming it, and Read adds to whatever keys already holds
        // rather than clearing it first (see ReadingAddsToTheKeysHeld).
        archive.BeginStructure();
        keys.Read(archive);
        archive.EndStructure();
    });
}

template <typename T>
TypedKeySequence<T> ReadTextKeys(const std::string& fields)
{
    TypedKeySequence<T> keys;
    // Lets a test give only the fields: "Frames [ 0 ] Attributes [ 0 ] Keys [ 1 ]" becomes "'Keys'
    // { Frames [ 0 ] Attributes [ 0 ] Keys [ 1 ] }".
    ReadKeys(ArchiveForm::Text, "'Keys' { " + fields + " }", keys);
    return keys;
}

// Writes, reads back and compares every key; `same` compares two values.
template <typename T, typename Same>
void ExpectRoundTrip(const TypedKeySequence<T>& keys, Same same)
{
    // Each form is checked on its own, and SCOPED_TRACE names the form in any failure message.
    for (ArchiveForm form : { ArchiveForm::Text, ArchiveForm::Binary }) {
        SCOPED_TRACE(ToString(form));
        TypedKeySequence<T> read;
        ReadKeys(form, WriteKeys(form, keys), read);
        // ASSERT ends this form's check on a count mismatch, so the loop never indexes past the
        // shorter sequence.
        ASSERT_EQ(read.GetKeyCount(), keys.GetKeyCount());
        for (int i = 0; i < static_cast<int>(keys.GetKeyCount()); ++i) {
            EXPECT_EQ(read.GetFrameNumber(i), keys.GetFrameNumber(i));
            EXPECT_EQ(read.GetAttributes(i), keys.GetAttributes(i));
            // The form is passed to the comparison so it can allow for text rounding while still
            // demanding exact binary values.
            EXPECT_TRUE(same(read.GetKeyValue(i), keys.GetKeyValue(i), form)) << "key " << i;
        }
    }
}

template <typename T>
void ExpectExactRoundTrip(const TypedKeySequence<T>& keys)
{
    // Used for types whose values come back unchanged in both forms.
    ExpectRoundTrip(keys, [](const T& a, const T& b, ArchiveForm) { return a == b; });
}

} // namespace

TEST(KeySequenceArchive, TextFormOfFloatKeys)
{
    TypedKeySequence<float> keys;
    keys.SetKey(0, 1.0f, 0);
    keys.SetKey(10, 0.5f, 0);
    keys.SetKey(20, 0.0f, 1);
    const std::string text = WriteKeys(ArchiveForm::Text, keys);
    // Each field sits on its own line with its values in brackets, and floats are written with
    // five decimals, so 0.5f appears as 0.50000.
    EXPECT_NE(text.find("Frames [ 0 10 20 ]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Attributes [ 0 0 1 ]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Keys [ 1.00000 0.50000 0.00000 ]\n"), std::string::npos) << text;
    // The fields must come out as Frames, then Attributes, then Keys, because the reader rejects
    // any other order (see DamagedKeyFieldsAreFatal).
    EXPECT_LT(text.find("Frames"), text.find("Attributes"));
    EXPECT_LT(text.find("Attributes"), text.find("Keys ["));
}

TEST(KeySequenceArchive, TextFormOfEachValueKind)
{
    TypedKeySequence<Vector2> vectors;
    vectors.SetKey(0, { 0.0f, 0.0f }, 0);
    vectors.SetKey(5, { 100.0f, 50.0f }, 0);
    EXPECT_NE(WriteKeys(ArchiveForm::Text, vectors).find("Keys [ [ 0.00000 0.00000 ] [ 100.00000 50.00000 ] ]"),
        std::string::npos);

    TypedKeySequence<Color> colors;
    colors.SetKey(0, Color(0xFFFFFFFF), 0);
    EXPECT_NE(WriteKeys(ArchiveForm::Text, colors).find("Keys [ 0xFFFFFFFF ]"), std::string::npos);

    TypedKeySequence<bool> flags;
    flags.SetKey(0, true, 0);
    flags.SetKey(5, false, 0);
    EXPECT_NE(WriteKeys(ArchiveForm::Text, flags).find("Keys [ true false ]"), std::string::npos);

    TypedKeySequence<HorizontalAlignment> alignments;
    alignments.SetKey(0, ALIGN_HORIZONTAL_NONE, 0);
    alignments.SetKey(1, ALIGN_HORIZONTAL_RIGHT, 0);
    // Enumeration values are written as plain integers.
    EXPECT_NE(WriteKeys(ArchiveForm::Text, alignments).find("Keys [ -1 2 ]"), std::string::npos);
}

TEST(KeySequenceArchive, EmptySequenceWritesThreeEmptyFields)
{
    const std::string text = WriteKeys(ArchiveForm::Text, TypedKeySequence<float>());
    EXPECT_NE(text.find("Frames [ ]"), std::string::npos) << text;
    EXPECT_NE(text.find("Attributes [ ]"), std::string::npos) << text;
    EXPECT_NE(text.find("Keys [ ]"), std::string::npos) << text;
    ExpectExactRoundTrip(TypedKeySequence<float>());
}

TEST(KeySequenceArchive, RoundTripsEveryKindOfValue)
{
    TypedKeySequence<float> floats;
    floats.SetKey(-3, 0.123456f, 0);
    floats.SetKey(7, -2.5f, 7); // an attribute word above 3 is kept
    ExpectRoundTrip(floats, [](float read, float written, ArchiveForm form) {
        // Text keeps five decimals, so 0.123456 reads back as 0.12346, which is off by 0.000004
        // and within the 0.000006 allowed. Binary must match exactly.
        return form == ArchiveForm::Binary ? read == written : std::abs(read - written) < 0.000006f;
    });
    TypedKeySequence<float> fiveDecimals;
    fiveDecimals.SetKey(0, 0.123456f, 0);
    // Reads back into the same sequence. Frame 0 is already held, so the read key replaces it
    // rather than adding a second one, leaving a single key that carries the rounded value.
    ReadKeys(ArchiveForm::Text, WriteKeys(ArchiveForm::Text, fiveDecimals), fiveDecimals);
    EXPECT_EQ(fiveDecimals.GetKeyValue(0), 0.12346f);

    TypedKeySequence<int> ints;
    // Written as -2147483647 - 1 because 2147483648 does not fit in an int literal; this is the
    // lowest int.
    ints.SetKey(0, -2147483647 - 1, 1);
    ints.SetKey(1, 17, 2);
    ExpectExactRoundTrip(ints);

    TypedKeySequence<unsigned int> flags;
    flags.SetKey(0, 0xFFFFFFFFu, 0);
    ExpectExactRoundTrip(flags);

    TypedKeySequence<std::string> strings;
    // Quotes, a newline, a tab and a backslash all have to survive the text form, and so does an
    // empty string.
    strings.SetKey(0, "say \"hi\"\nthen\tleave\\", 0);
    strings.SetKey(4, "", 0);
    ExpectExactRoundTrip(strings);

    TypedKeySequence<Color> colors;
    colors.SetKey(0, Color(0x80FF0001), 3);
    ExpectRoundTrip(colors, [](Color a, Color b, ArchiveForm) { return a.value == b.value; });

    TypedKeySequence<Vector2> vectors;
    vectors.SetKey(0, { 1.5f, -2.25f }, 2);
    ExpectRoundTrip(vectors, [](Vector2 a, Vector2 b, ArchiveForm) { return a.x == b.x && a.y == b.y; });

    TypedKeySequence<RandomPair> pairs;
    pairs.SetKey(0, { 3.0f, 0.5f }, 0);
    ExpectExactRoundTrip(pairs);

    TypedKeySequence<EmissionType> emission;
    // A combined flag value, not a single enumerator, must round-trip unchanged.
    emission.SetKey(0, static_cast<EmissionType>(EMISSION_INNER | EMISSION_OUTER), 0);
    ExpectExactRoundTrip(emission);

    TypedKeySequence<MovieAction> actions;
    actions.SetKey(12, MovieAction::STOP, 0);
    ExpectExactRoundTrip(actions);
}

TEST(KeySequenceArchive, ReadingSortsKeysAndLaterFramesWin)
{
    // Frames 20 and 10 with values 'b' and 'a' are read back sorted as 10:'a' and 20:'b'.
    TypedKeySequence<std::string> sorted
        = ReadTextKeys<std::string>("Frames [ 20 10 ] Attributes [ 0 0 ] Keys [ 'b' 'a' ]");
    ASSERT_EQ(sorted.GetKeyCount(), 2u);
    EXPECT_EQ(sorted.GetFrameNumber(0), 10);
    EXPECT_EQ(sorted.GetKeyValue(0), "a");
    EXPECT_EQ(sorted.GetKeyValue(1), "b");

    TypedKeySequence<std::string> twice
        = ReadTextKeys<std::string>("Frames [ 10 10 ] Attributes [ 0 1 ] Keys [ 'a' 'b' ]");
    ASSERT_EQ(twice.GetKeyCount(), 1u);
    EXPECT_EQ(twice.GetKeyValue(0), "b");
    EXPECT_EQ(twice.GetAttributes(0), 1u);
}

TEST(KeySequenceArchive, ReadingAddsToTheKeysHeld)
{
    TypedKeySequence<int> keys;
    keys.SetKey(5, 1, 0);
    keys.SetKey(10, 2, 0);
    // The held keys are 5:1 and 10:2, and the read keys are 10:20 and 15:30. Frame 10 takes the
    // read value, giving 5:1, 10:20 and 15:30.
    ReadKeys(ArchiveForm::Text, "'Keys' { Frames [ 10 15 ] Attributes [ 1 1 ] Keys [ 20 30 ] }", keys);
    ASSERT_EQ(keys.GetKeyCount(), 3u);
    EXPECT_EQ(keys.GetKeyValue(0), 1);
    EXPECT_EQ(keys.GetKeyValue(1), 20);
    EXPECT_EQ(keys.GetKeyValue(2), 30);
}

TEST(KeySequenceArchiveDeathTest, DamagedKeyFieldsAreFatal)
{
    // Frames and Attributes disagree in length; the message names the archive and the line.
    EXPECT_EXIT(ReadTextKeys<int>("Frames [ 0 5 ] Attributes [ 0 ] Keys [ 1 2 ]"), testing::ExitedWithCode(1),
        "differ in count\n File: test archive, line 1");
    // The same fields given out of order are rejected at the first unexpected name.
    EXPECT_EXIT(ReadTextKeys<int>("Frames [ 0 ] Keys [ 1 ] Attributes [ 0 ]"), testing::ExitedWithCode(1),
        "Unexpected field name: Keys");
    // A Vector2 written with three components is a syntax error.
    EXPECT_EXIT(ReadTextKeys<Vector2>("Frames [ 0 ] Attributes [ 0 ] Keys [ [ 1 2 3 ] ]"),
        testing::ExitedWithCode(1), "Syntax error");
}
