/*
 * Tests the object model's archiving through the registered test classes: objects are written to
 * text or binary archives, read back with ReadObjectFromArchive or Read, and compared field by
 * field. Writing keeps only properties that differ from a default instance, in registration order,
 * base-class properties first. Reading accepts fields in any order, applies the last of repeated
 * fields, accepts obsolete names and clears collections first. The fixture registers the test
 * classes before each test, and the helpers build every archive in memory. Malformed input in
 * either format must end the process with exit code 1 and a given message.
 */
#include "Common/Objects/Object.h"

#include "Common/Objects/ClassRegistry.h"
#include "Common/Objects/IBinaryArchive.h"
#include "Common/Objects/ITextArchive.h"
#include "Common/Objects/OBinaryArchive.h"
#include "Common/Objects/OTextArchive.h"
#include "Common/Objects/PropertyRegistration.h"
#include "Common/Storage/MemoryStream.h"
#include "tests/Common/Objects/FatalText.h"
#include "tests/Common/Objects/TestClasses.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace Zobrel;
using namespace ObjectsTest;

namespace {

// A binary archive holds a 0 byte in its first 4 bytes; a text never does.
bool IsBinary(const std::string& bytes)
{
    // Any input shorter than four bytes counts as text.
    return bytes.size() >= 4 && bytes.substr(0, 4).find('\0') != std::string::npos;
}

class ObjectTest : public testing::Test {
protected:
    void SetUp() override { RegisterTestClasses(); }

    // Returns the written text; the expected strings below show tabs for nesting and five decimals
    // for floats.
    static std::string WriteText(const Object& object)
    {
        MemoryStream stream;
        OTextArchive archive(stream, 0);
        object.Write(archive);
        return stream.GetContentsAsString();
    }

    static std::unique_ptr<Object> ReadText(const std::string& text)
    {
        MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
        ITextArchive archive(stream, "test");
        return std::unique_ptr<Object>(ReadObjectFromArchive(archive));
    }

    // Unlike ReadText, this reads into an existing object, so the tag must name that object's own
    // class.
    static void ReadTextInto(Object& object, const std::string& text)
    {
        MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
        ITextArchive archive(stream, "test");
        object.Read(archive);
    }

    using FieldWriter = std::function<void(OArchive&)>;

    // One structure with the fields as given, in the binary format.
    static std::unique_ptr<Object> ReadBinaryFields(
        const std::string& tag, const std::vector<std::pair<std::string, FieldWriter>>& fields)
    {
        // Writes fields directly instead of through an object, so a test can choose their order,
        // repeat a name or use an obsolete one.
        OBinaryArchive out;
        out.BeginStructure(tag);
        for (const auto& [name, write] : fields) {
            out.BeginField(name);
            write(out);
            out.EndField();
        }
        out.EndStructure();
        MemoryStream stream;
        out.SaveToStream(stream);
        // Rewinds to the start so the reader begins at the first saved byte.
        stream.Seek(0, 0);
        IBinaryArchive in(stream, "test");
        return std::unique_ptr<Object>(ReadObjectFromArchive(in));
    }

    static std::unique_ptr<Object> RoundTripBinary(const Object& object)
    {
        OBinaryArchive out;
        object.Write(out);
        MemoryStream stream;
        out.SaveToStream(stream);
        stream.Seek(0, 0);
        IBinaryArchive in(stream, "test");
        return std::unique_ptr<Object>(ReadObjectFromArchive(in));
    }

    static void SetEveryValue(Widget& widget)
    {
        // Every value differs from Widget's defaults, so each one is written; the mask of
        // 4000000000 is above the largest int, which tests unsigned handling.
        widget.ratio = -12.25f;
        widget.count = -3;
        widget.mask = 4000000000u;
        widget.enabled = false;
        widget.letter = u'\x20AC';
        widget.label = "say \"hi\"\n";
        widget.mode = Mode::Auto;
        widget.tint = 0x80FF0001;
        widget.offset = Vector2(1, 2.5f);
        widget.spread = RandomPair { 3, 0.25f };
        widget.ease = EaseParameters { 0.1f, 0.2f, 0.75f };
    }

    static void ExpectEveryValue(const Widget& widget)
    {
        EXPECT_EQ(widget.ratio, -12.25f);
        EXPECT_EQ(widget.count, -3);
        EXPECT_EQ(widget.mask, 4000000000u);
        EXPECT_FALSE(widget.enabled);
        EXPECT_EQ(widget.letter, u'\x20AC');
        EXPECT_EQ(widget.label, "say \"hi\"\n");
        EXPECT_EQ(widget.mode, Mode::Auto);
        EXPECT_EQ(widget.tint.value, 0x80FF0001u);
        EXPECT_EQ(widget.offset.x, 1);
        EXPECT_EQ(widget.offset.y, 2.5f);
        EXPECT_EQ(widget.spread, (RandomPair { 3, 0.25f }));
        EXPECT_FLOAT_EQ(widget.ease.t0, 0.1f);
        EXPECT_FLOAT_EQ(widget.ease.t1, 0.2f);
        EXPECT_EQ(widget.ease.scale, 0.75f);
    }
};

TEST_F(ObjectTest, FreshObjectIsAnEmptyStructure)
{
    // A fresh Widget equals its default instance, so only the tag and empty braces are written.
    EXPECT_EQ(WriteText(Widget()), "\"Test::Widget\" {\n}\n");
}

TEST_F(ObjectTest, WritesOnlyWhatDiffersInRegistrationOrderBasesFirst)
{
    Gadget gadget;
    SetEveryValue(gadget);
    gadget.level = 4;
    gadget.children.Add(new Widget);
    gadget.children.Add(new Gadget)->label = "inner";
    // Letter appears as its code 8364, Tint as hex; Serial, being read-only, and the obsolete
    // Caption are absent. Children, though registered by Widget, comes after Gadget's Level, so
    // collections follow all properties. The inner Gadget writes only Label because the rest match
    // its defaults.
    EXPECT_EQ(WriteText(gadget),
        "\"Test::Gadget\" {\n"
        "\tRatio -12.25000\n"
        "\tCount -3\n"
        "\tMask 4000000000\n"
        "\tEnabled false\n"
        "\tLetter 8364\n"
        "\tLabel \"say \\\"hi\\\"\\n\"\n"
        "\tMode 2\n"
        "\tTint 0x80FF0001\n"
        "\tOffset [ 1.00000 2.50000 ]\n"
        "\tSpread [ 3.00000 0.25000 ]\n"
        "\tEase [ 0.10000 0.20000 0.75000 ]\n"
        "\tLevel 4\n"
        "\tChildren [\n"
        "\t\t\"Test::Widget\" {\n"
        "\t\t}\n"
        "\t\t\"Test::Gadget\" {\n"
        "\t\t\tLabel \"inner\"\n"
        "\t\t}\n"
        "\t]\n"
        "}\n");
}

TEST_F(ObjectTest, EveryValueTypeReadsBackInBothFormats)
{
    Widget widget;
    SetEveryValue(widget);
    widget.children.Add(new Gadget);

    std::unique_ptr<Object> fromText = ReadText(WriteText(widget));
    ASSERT_EQ(fromText->GetClassName(), "Test::Widget");
    ExpectEveryValue(static_cast<Widget&>(*fromText));

    std::unique_ptr<Object> fromBinary = RoundTripBinary(widget);
    ExpectEveryValue(static_cast<Widget&>(*fromBinary));
    const WidgetCollection& children = static_cast<Widget&>(*fromBinary).children;
    ASSERT_EQ(children.GetCount(), 1);
    EXPECT_EQ(children[0]->GetClassName(), "Test::Gadget");
    // A child read back from the binary archive carries item data 0.
    EXPECT_EQ(children.GetItemData(0), 0);
}

TEST_F(ObjectTest, ComparisonRulesDecideWhatIsWritten)
{
    Widget nearDefault;
    // Vector components within 0.001 of the default count as equal: 0.0005 and -0.0009 are not
    // written, while 0.001 is. A NaN ratio differs from the default 0.5 and is written as 0, and a
    // -0.0 spread equals its default and is left out.
    nearDefault.offset = Vector2(0.0005f, -0.0009f);
    EXPECT_EQ(WriteText(nearDefault), "\"Test::Widget\" {\n}\n");

    Widget atTolerance;
    atTolerance.offset = Vector2(0.001f, 0);
    EXPECT_NE(WriteText(atTolerance).find("Offset [ 0.00100 0.00000 ]"), std::string::npos);

    Widget notANumber;
    notANumber.ratio = NAN;
    EXPECT_EQ(WriteText(notANumber), "\"Test::Widget\" {\n\tRatio 0\n}\n");

    Widget negativeZero;
    negativeZero.ratio = 0.5f;
    negativeZero.spread = RandomPair { -0.0f, 0 };
    EXPECT_EQ(WriteText(negativeZero), "\"Test::Widget\" {\n}\n");
}

TEST_F(ObjectTest, AbstractClassWritesEveryWritableProperty)
{
    AbstractPart part;
    // There is no default instance to compare with, so the empty Title is written anyway.
    EXPECT_EQ(WriteText(part), "\"Test::AbstractPart\" {\n\tTitle \"\"\n}\n");
}

TEST_F(ObjectTest, IdsCountUpAndWritingTakesOneForTheDefaultInstance)
{
    Widget first;
    Widget second;
    EXPECT_EQ(second.GetObjectId(), first.GetObjectId() + 1);
    WriteText(second);
    Widget third;
    // Writing second builds a default instance to compare with, which takes one id, so third is
    // two above second.
    EXPECT_EQ(third.GetObjectId(), second.GetObjectId() + 2);
}

// Registering classes makes no object; the first object of a process has id 1.
TEST(ObjectIdTest, FirstObjectOfAProcessHasIdOne)
{
    // The exit code carries the result: 1 when the object's id is 1, 2 otherwise, and only 1
    // passes.
    EXPECT_EXIT(
        {
            RegisterTestClasses();
            Object object;
            std::exit(object.GetObjectId() == 1 ? 1 : 2);
        },
        testing::ExitedWithCode(1), "");
}

TEST_F(ObjectTest, RuntimeClassTravelsInTheTag)
{
    Widget widget;
    // The runtime class follows a slash in the tag. Only the segment up to the next slash is kept
    // ("A/B" gives "A"), and a trailing slash gives an empty one. Reading a tag without a slash
    // into an existing object keeps its runtime class, while an empty segment clears it.
    widget.SetRuntimeClass("MyWidget");
    const std::string text = WriteText(widget);
    EXPECT_EQ(text, "\"Test::Widget/MyWidget\" {\n}\n");
    EXPECT_EQ(ReadText(text)->GetRuntimeClass(), "MyWidget");
    EXPECT_EQ(ReadText("'Test::Widget/A/B' {}")->GetRuntimeClass(), "A");
    EXPECT_EQ(ReadText("'Test::Widget/' {}")->GetRuntimeClass(), "");

    ReadTextInto(widget, "'Test::Widget' {}");
    EXPECT_EQ(widget.GetRuntimeClass(), "MyWidget");
    ReadTextInto(widget, "'Test::Widget/' {}");
    EXPECT_EQ(widget.GetRuntimeClass(), "");
}

TEST_F(ObjectTest, ReadingClearsCollectionsAndTakesFieldsInAnyOrder)
{
    Widget widget;
    widget.children.Add(new Widget);
    widget.label = "kept";
    // The old child is cleared before Children is read, so only the Gadget remains; Count 5 then 6
    // leaves 6, and the unmentioned label keeps "kept". The empty structure read after this
    // empties the collection.
    ReadTextInto(widget, "'Test::Widget' { Children [ 'Test::Gadget' { Level 3 } ] Count 5 Count 6 }");
    EXPECT_EQ(widget.count, 6);
    EXPECT_EQ(widget.label, "kept");
    ASSERT_EQ(widget.children.GetCount(), 1);
    EXPECT_EQ(static_cast<Gadget*>(widget.children[0])->level, 3);

    ReadTextInto(widget, "'Test::Widget' { }");
    EXPECT_TRUE(widget.children.IsEmpty());
}

TEST_F(ObjectTest, ObsoleteNameIsReadButNeverWritten)
{
    std::unique_ptr<Object> object = ReadText("'Test::Widget' { Caption 'old' }");
    EXPECT_EQ(static_cast<Widget&>(*object).label, "old");
    EXPECT_EQ(WriteText(*object), "\"Test::Widget\" {\n\tLabel \"old\"\n}\n");
}

TEST_F(ObjectTest, ValuesAreTakenAsReadWithoutRangeTests)
{
    // Values are stored as read: 65601 in a char16_t wraps to 65601 - 65536 = 65, which is 'A';
    // Mode 7 is kept though no enumerator has it.
    std::unique_ptr<Object> object = ReadText("'Test::Widget' { Letter 65601 Mode 7 Ease [ 1 2 3 ] }");
    const Widget& widget = static_cast<Widget&>(*object);
    EXPECT_EQ(widget.letter, u'A');
    EXPECT_EQ(static_cast<int>(widget.mode), 7);
    EXPECT_EQ(widget.ease, (EaseParameters { 1, 2, 3 }));
}

TEST_F(ObjectTest, KinshipFollowsTheBaseLinks)
{
    Gadget gadget;
    Widget widget;
    // An unregistered name and a null class info both give false; after OverrideClassInfo the
    // widget answers as a Gadget.
    EXPECT_TRUE(gadget.IsKindOf("Test::Widget"));
    EXPECT_TRUE(gadget.IsKindOf("Zobrel::Object"));
    EXPECT_FALSE(widget.IsKindOf("Test::Gadget"));
    EXPECT_FALSE(widget.IsKindOf("Test::Unregistered"));
    EXPECT_TRUE(widget.IsKindOf(Object::GetClassInfo()));
    EXPECT_FALSE(Widget::GetClassInfo()->IsKindOf(nullptr));

    widget.OverrideClassInfo(Gadget::GetClassInfo());
    EXPECT_TRUE(widget.IsKindOf("Test::Gadget"));
}

// Registers a property under a name its base class already uses.
class Shadow : public RTTIClass<Shadow, Widget> {
public:
    // Shadow registers "Ratio" as an int, while Widget registers the same name as a float.
    static void RegisterProperties()
    {
        RegisterProperty<Shadow, int>("Ratio", &Shadow::GetOwnRatio, &Shadow::SetOwnRatio);
    }
    int GetOwnRatio() const { return ownRatio; }
    void SetOwnRatio(int value) { ownRatio = value; }
    int ownRatio = 0;
};

} // namespace

// The specialization is declared outside the unnamed namespace, since a specialization of Zobrel's
// variable template cannot be declared inside it.
template <>
inline constexpr const char* Zobrel::RegisteredClassName<Shadow> = "Test::Shadow";

namespace {

TEST_F(ObjectTest, BaseClassDescriptorReadsANameBothRegister)
{
    // When reading, both Ratio fields go to Widget's float property, the last one winning with 3,
    // and Shadow's int stays 0, although FindProperty on Shadow's class info returns the int
    // property.
    RegisterClasses<Shadow>();
    std::unique_ptr<Object> object = ReadText("'Test::Shadow' { Count 1 Ratio 2 Ratio 3 }");
    const Shadow& shadow = static_cast<Shadow&>(*object);
    EXPECT_EQ(shadow.ratio, 3.0f);
    EXPECT_EQ(shadow.ownRatio, 0);
    EXPECT_EQ(Shadow::GetClassInfo()->FindProperty("Ratio")->GetType(), typeid(int));
}

// The fuzz targets' seeds: every value type, an obsolete name, a runtime
// class and nested collections, in both formats.
TEST_F(ObjectTest, SeedArchivesReadInBothFormats)
{
    for (const char* name : { "Objects/every-value.txt", "Objects/every-value.bin" }) {
        const std::string bytes = VandrilTest::ReadWholeFile(VandrilTest::FixturePath(name));
        MemoryStream stream(bytes.data(), static_cast<int>(bytes.size()), 0);
        std::unique_ptr<IArchive> archive;
        // The file's leading bytes choose the reader, so one loop covers both seed formats.
        if (IsBinary(bytes))
            archive = std::make_unique<IBinaryArchive>(stream, name);
        else
            archive = std::make_unique<ITextArchive>(stream, name);
        std::unique_ptr<Object> object(ReadObjectFromArchive(*archive));
        const Gadget& gadget = static_cast<Gadget&>(*object);
        EXPECT_EQ(gadget.GetRuntimeClass(), "Mine") << name;
        EXPECT_EQ(gadget.level, 4) << name;
        EXPECT_EQ(gadget.label, "old") << name;
        EXPECT_EQ(gadget.tint.value, 0x80FF0001u) << name;
        ASSERT_EQ(gadget.children.GetCount(), 2) << name;
        EXPECT_EQ(gadget.children[1]->label, "inner") << name;
    }
}

struct ReadFailure {
    const char* text;
    const char* message;
};

TEST_F(ObjectTest, MalformedObjectsAreFatal)
{
    const ReadFailure failures[] = {
        { "'Test::Widget' {\n    Bogus 1 }", "Unknown field or collection: Bogus in Test::Widget\n File: test, line 2" },
        { "'Test::Widget' { label 'x' }", "Unknown field or collection: label in Test::Widget" },
        { "'Test::Nothing' { }", "Unregistered class: Test::Nothing" },
        { "'Test::Nothing/Runtime' { }", "Unregistered class: Test::Nothing" },
        { "'Test::AbstractPart' { }", "Attempt to instantiate abstract class" },
        { "'Test::Widget' { Serial 3 }", "Attempt to write read-only property" },
        { "'Test::Widget' { Offset [ 1 2 3 ] }", "Couldn't get expected ']'" },
        { "'Test::Widget' { Children [ 'Zobrel::Object' { } ] }",
            "ReadCollectionFromArchive failed: invalid collection item class" },
    };
    for (const ReadFailure& failure : failures)
        EXPECT_EXIT(ReadText(failure.text), testing::ExitedWithCode(1), Literally(failure.message)) << failure.text;
}

// The binary reader has a path of its own; it must take what the text reader
// takes and refuse what it refuses.
TEST_F(ObjectTest, BinaryReaderTakesFieldsInAnyOrderAndObsoleteNames)
{
    // The fields come out of registration order and Count appears twice; the last value, 6, wins,
    // and the obsolete Caption sets label.
    std::unique_ptr<Object> object = ReadBinaryFields("Test::Gadget/Mine",
        { { "Level", [](OArchive& a) { a.WriteInt(3); } }, { "Caption", [](OArchive& a) { a.WriteString("old"); } },
            { "Count", [](OArchive& a) { a.WriteInt(5); } }, { "Ratio", [](OArchive& a) { a.WriteFloat(0.75f); } },
            { "Count", [](OArchive& a) { a.WriteInt(6); } },
            { "Offset", [](OArchive& a) { a.WriteVector2(Vector2(1, 2)); } } });
    const Gadget& gadget = static_cast<Gadget&>(*object);
    EXPECT_EQ(gadget.GetRuntimeClass(), "Mine");
    EXPECT_EQ(gadget.level, 3);
    EXPECT_EQ(gadget.label, "old");
    EXPECT_EQ(gadget.count, 6);
    EXPECT_EQ(gadget.ratio, 0.75f);
    EXPECT_EQ(gadget.offset.y, 2.0f);
}

TEST_F(ObjectTest, MalformedBinaryObjectsAreFatal)
{
    // Offset takes two floats, so the third leaves data before the collection's end word, which
    // the binary reader reports.
    const auto threeFloats = [](OArchive& a) {
        a.BeginCollection(false);
        for (int i = 0; i < 3; ++i)
            a.WriteFloat(1);
        a.EndCollection();
    };
    // A collection holding a plain Zobrel::Object, which is not a Widget, for the Children field.
    const auto plainObject = [](OArchive& a) {
        a.BeginCollection(true);
        a.BeginStructure("Zobrel::Object");
        a.EndStructure();
        a.EndCollection();
    };
    const struct {
        std::string tag;
        std::string field;
        FieldWriter write;
        const char* message;
    } failures[] = {
        { "Test::Widget", "Bogus", [](OArchive& a) { a.WriteInt(1); },
            "Unknown field or collection: Bogus in Test::Widget" },
        { "Test::Nothing/Runtime", "Count", [](OArchive& a) { a.WriteInt(1); }, "Unregistered class: Test::Nothing" },
        { "Test::Widget", "Serial", [](OArchive& a) { a.WriteInt(3); }, "Attempt to write read-only property" },
        { "Test::Widget", "Offset", threeFloats,
            "Stream read error in binary archive \"test\": a structure or collection does not end at its end word" },
        { "Test::Widget", "Children", plainObject, "ReadCollectionFromArchive failed: invalid collection item class" },
    };
    for (const auto& failure : failures)
        EXPECT_EXIT(ReadBinaryFields(failure.tag, { { failure.field, failure.write } }), testing::ExitedWithCode(1),
            Literally(failure.message))
            << failure.field;
}

TEST_F(ObjectTest, TagMustNameTheObjectsOwnClass)
{
    Widget widget;
    // The tag must match the class name exactly: another class and a different letter case both
    // fail.
    EXPECT_EXIT(ReadTextInto(widget, "'Test::Gadget' { }"), testing::ExitedWithCode(1), "Class name mismatch");
    EXPECT_EXIT(ReadTextInto(widget, "'test::widget' { }"), testing::ExitedWithCode(1), "Class name mismatch");
}

TEST_F(ObjectTest, OptionalStringExistsOnlyWhileNotEmpty)
{
    std::string* holder = nullptr;
    // An empty string leaves the holder null; a non-empty one creates the string once, later
    // values reuse that same string, and an empty value makes the holder null again.
    SetOptionalString(holder, "");
    EXPECT_EQ(holder, nullptr);
    SetOptionalString(holder, "a");
    ASSERT_NE(holder, nullptr);
    std::string* const first = holder;
    SetOptionalString(holder, "b");
    EXPECT_EQ(holder, first);
    EXPECT_EQ(*holder, "b");
    SetOptionalString(holder, "");
    EXPECT_EQ(holder, nullptr);
}

} // namespace
