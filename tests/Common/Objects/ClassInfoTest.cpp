/*
 * Checks class descriptions and the class registry. The areas covered are property flags and
 * copying, base-first listing and exact-name lookups, and the archive layout's word-wise
 * field-name match. Also covered are fatal lookups, metadata substitution, object creation and
 * byte-wise sorting. Descriptions made at run time register on construction, take over a name
 * while they live, and can form long base chains that are freed through DeleteWhenIdle. Counted's
 * file-wide counters let tests see how often accessors run. The fixture registers the engine, test
 * and Counted classes before each test.
 */
#include "Common/Objects/ClassInfo.h"

#include "Common/Objects/ClassRegistry.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Objects/PropertyRegistration.h"
#include "tests/Common/Objects/FatalText.h"
#include "tests/Common/Objects/TestClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Zobrel;
using namespace ObjectsTest;

namespace {

int GetterCalls = 0;
int SetterCalls = 0;
int RecordsFreed = 0;

// Counts its accessor calls.
class Counted : public RTTIClass<Counted, Object> {
public:
    // Value has both accessors and Fixed has both but carries the read-only flag. Gone has no
    // setter and the obsolete flag, and the first test shows it is also marked read-only.
    static void RegisterProperties()
    {
        RegisterProperty<Counted, float>("Value", &Counted::GetValue, &Counted::SetValue);
        RegisterProperty<Counted, float>("Fixed", &Counted::GetValue, &Counted::SetValue, PROPERTY_READONLY);
        RegisterProperty<Counted, float>("Gone", &Counted::GetValue, nullptr, PROPERTY_OBSOLETE);
    }
    // Each accessor call bumps a file-wide counter so tests can count reads and writes.
    float GetValue() const
    {
        ++GetterCalls;
        return value;
    }
    void SetValue(float v)
    {
        ++SetterCalls;
        value = v;
    }
    float value = 0;
};

// A descriptor made directly, as scripts make theirs.
class LooseProperty : public TypedPropertyInfo<int> {
public:
    using TypedPropertyInfo::TypedPropertyInfo;
    // Stub accessors: only the name, owner and flags of this descriptor matter to the tests.
    int GetValue(const Object*) const override { return 0; }
    void SetValue(Object*, int) const override {}
};

std::vector<std::string> NamesOf(const std::vector<PropertyInfo*>& properties)
{
    std::vector<std::string> names;
    for (const PropertyInfo* property : properties)
        names.push_back(property->GetName());
    return names;
}

class ClassInfoTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectClasses();
        RegisterTestClasses();
        RegisterClasses<Counted>();
    }
};

TEST_F(ClassInfoTest, ReadOnlyFollowsAMissingSetterOrTheFlag)
{
    const ClassInfo* info = Counted::GetClassInfo();
    EXPECT_EQ(info->GetProperty("Value")->GetFlags(), 0);
    EXPECT_EQ(info->GetProperty("Fixed")->GetFlags(), PROPERTY_READONLY);
    EXPECT_EQ(info->GetObsoleteProperty("Gone")->GetFlags(), PROPERTY_READONLY | PROPERTY_OBSOLETE);
    // Obsolete properties are reachable only through GetObsoleteProperty, never through
    // FindProperty.
    EXPECT_EQ(info->FindProperty("Gone"), nullptr);
    EXPECT_EQ(info->GetProperty("Value")->GetOwnerClass(), info);
    EXPECT_EQ(info->GetProperty("Value")->GetType(), typeid(float));

    // A descriptor made directly keeps the flags it is given, so 0 stays 0.
    const LooseProperty loose("Loose", nullptr, 0);
    EXPECT_EQ(loose.GetFlags(), 0);

    Counted counted;
    const auto* fixed = static_cast<const TypedPropertyInfo<float>*>(info->GetProperty("Fixed"));
    SetterCalls = 0;
    // Writing through a read-only descriptor is fatal.
    EXPECT_EXIT(fixed->SetValue(&counted, 1), testing::ExitedWithCode(1), "Attempt to write read-only property");
    EXPECT_EQ(SetterCalls, 0);
}

TEST_F(ClassInfoTest, CopyReadsTheSourceOnceAndWritesTheDestinationOnce)
{
    Counted source;
    Counted destination;
    source.value = 2.5f;
    GetterCalls = SetterCalls = 0;
    // Copy reads the source once and writes the destination once, so GetterCalls and SetterCalls
    // each end at 1.
    Counted::GetClassInfo()->GetProperty("Value")->Copy(&source, &destination);
    EXPECT_EQ(destination.value, 2.5f);
    EXPECT_EQ(source.value, 2.5f);
    EXPECT_EQ(GetterCalls, 1);
    EXPECT_EQ(SetterCalls, 1);
}

TEST_F(ClassInfoTest, ListsGoBaseFirstAndLookupsFindTheFirstMatch)
{
    std::vector<PropertyInfo*> properties;
    Gadget::GetClassInfo()->GetProperties(properties, true);
    // Widget's twelve properties come first, then Gadget's own Level.
    EXPECT_EQ(NamesOf(properties),
        (std::vector<std::string> { "Ratio", "Count", "Mask", "Enabled", "Letter", "Label", "Mode", "Tint", "Offset",
            "Spread", "Ease", "Serial", "Level" }));
    // Each call replaces the vector's contents; with false, only the class's own properties are
    // listed.
    Gadget::GetClassInfo()->GetProperties(properties, false);
    EXPECT_EQ(NamesOf(properties), (std::vector<std::string> { "Level" }));
    Gadget::GetClassInfo()->GetObsoleteProperties(properties, true);
    EXPECT_EQ(NamesOf(properties), (std::vector<std::string> { "Caption" }));
    std::vector<CollectionInfo*> collections;
    Gadget::GetClassInfo()->GetCollections(collections, true);
    ASSERT_EQ(collections.size(), 1u);

    EXPECT_NE(Gadget::GetClassInfo()->FindProperty("Ratio"), nullptr);
    // Ratio belongs to Widget, so a lookup limited to Gadget's own members misses it, and names
    // are case sensitive.
    EXPECT_EQ(Gadget::GetClassInfo()->FindProperty("Ratio", false), nullptr);
    EXPECT_EQ(Gadget::GetClassInfo()->FindProperty("ratio"), nullptr);
    EXPECT_EQ(Gadget::GetClassInfo()->FindCollection("Children", false), nullptr);
    EXPECT_EQ(Gadget::GetClassInfo()->FindCollection("Children"), collections[0]);
}

// Names are compared a machine word at a time; a difference in any byte, at
// any length, must still tell them apart.
TEST(ArchiveLayoutTest, FieldNamesMatchOnlyWhole)
{
    // The lengths 1, 3, 4, 7, 8, 9, 16 and 17 sit on both sides of 4- and 8-byte word boundaries.
    const std::vector<std::string> names = { "A", "Abc", "Abcd", "Abcdefg", "Abcdefgh", "Abcdefghi",
        "Abcdefghijklmnop", "AbcdefghijklmnopQ" };
    ClassInfo::ArchiveLayout layout;
    for (const std::string& name : names)
        layout.writingOrder.push_back(ClassInfo::ArchiveLayout::Entry { name, {}, true });

    for (size_t i = 0; i < names.size(); ++i) {
        size_t cursor = 0;
        // A hit returns the entry's field and moves cursor one past that entry, here to i + 1.
        EXPECT_EQ(layout.FindField(names[i], cursor), &layout.writingOrder[i].field) << names[i];
        EXPECT_EQ(cursor, i + 1) << names[i];
        for (size_t at : { size_t { 0 }, names[i].size() / 2, names[i].size() - 1 }) {
            std::string changed = names[i];
            // Flipping bit 0x20 changes the letter's case at the first, middle and last byte in
            // turn.
            changed[at] ^= 0x20;
            cursor = 0;
            EXPECT_EQ(layout.FindField(changed, cursor), nullptr) << changed;
        }
    }
    size_t cursor = 0;
    // The first name differs from the last entry only in its 17th byte, past a 16-byte boundary.
    // Ab is a prefix of several names and must not match any of them.
    EXPECT_EQ(layout.FindField("Abcdefghijklmnopq", cursor), nullptr);
    EXPECT_EQ(layout.FindField("Ab", cursor), nullptr);
}

TEST_F(ClassInfoTest, MissingMembersAreFatalOnlyForGet)
{
    const ClassInfo* info = Widget::GetClassInfo();
    EXPECT_EXIT(info->GetProperty("Nope"), testing::ExitedWithCode(1),
        Literally("Unknown property 'Nope' in Test::Widget"));
    // Label is an ordinary property of Widget, not an obsolete one, so the obsolete lookup is
    // fatal.
    EXPECT_EXIT(info->GetObsoleteProperty("Label"), testing::ExitedWithCode(1),
        Literally("Unknown property 'Label' in Test::Widget"));
    EXPECT_EXIT(info->GetCollection("Nope"), testing::ExitedWithCode(1),
        Literally("Unknown collection 'Nope' in Test::Widget"));
}

TEST_F(ClassInfoTest, MetadataNamesTheClass)
{
    EXPECT_EQ(Widget::GetClassInfo()->GetMetadata(), "'Metadata::Class' {\tName 'Test::Widget'}");
    ClassInfo info("Test::Meta", nullptr, nullptr, nullptr, false);
    // Every occurrence of $CLASS_NAME$ is replaced by the class name, and text without it is kept
    // as is.
    info.SetMetadata("$CLASS_NAME$ and $CLASS_NAME$");
    EXPECT_EQ(info.GetMetadata(), "Test::Meta and Test::Meta");
    info.SetMetadata("plain");
    EXPECT_EQ(info.GetMetadata(), "plain");
    EXPECT_EQ(Gadget::GetClassInfo()->GetMetadata(), "");
}

TEST_F(ClassInfoTest, RegistryFindsExactNamesAndCreatesInstances)
{
    ClassRegistry& registry = ClassRegistry::GetInstance();
    EXPECT_EQ(registry.FindClass("Test::Widget"), Widget::GetClassInfo());
    EXPECT_EQ(registry.FindClass("test::widget"), nullptr);
    EXPECT_EQ(registry.FindClass("Widget"), nullptr);

    Widget before;
    std::unique_ptr<Object> created(registry.CreateObject("Test::Gadget"));
    EXPECT_EQ(created->classInfo, Gadget::GetClassInfo());
    // Object ids follow creation order, so the created object's id is one above that of the Widget
    // made just before it.
    EXPECT_EQ(created->GetObjectId(), before.GetObjectId() + 1);

    EXPECT_EXIT(registry.CreateObject("Test::AbstractPart"), testing::ExitedWithCode(1),
        "Attempt to instantiate abstract class");
    EXPECT_EXIT(registry.GetClass("Test::Nothing"), testing::ExitedWithCode(1), "Unknown class: Test::Nothing");
    EXPECT_TRUE(AbstractPart::GetClassInfo()->IsAbstract());
    // A description with no factory creates nothing rather than failing.
    EXPECT_EQ(ClassInfo("Test::NoFactory", nullptr, nullptr, nullptr, false).CreateInstance(), nullptr);
}

TEST_F(ClassInfoTest, ClassListIsSortedByteWise)
{
    // Constructing the description registers it for as long as it lives.
    ClassInfo lower("Test::apple", nullptr, nullptr, nullptr, false);
    std::vector<ClassInfo*> list;
    ClassRegistry::GetInstance().GetClassList(list);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), &ClassRegistry::CompareClassNames));
    const auto position = [&](const char* name) {
        return std::find(list.begin(), list.end(), ClassRegistry::GetInstance().FindClass(name)) - list.begin();
    };
    // Sorting is by byte value: 'W' (0x57) sorts before 'a' (0x61), so Test::Widget precedes
    // Test::apple.
    EXPECT_LT(position("Test::Widget"), position("Test::apple"));
    EXPECT_LT(position("Test::Gadget"), position("Test::Widget"));
}

TEST_F(ClassInfoTest, ADescriptionOfTheSameNameTakesOverUntilItGoes)
{
    ClassRegistry& registry = ClassRegistry::GetInstance();
    {
        // The newest description of a name answers for it, and when it is destroyed the one it
        // took over answers again.
        ClassInfo scripted("Test::Widget", Widget::GetClassInfo(), nullptr, nullptr, false);
        EXPECT_EQ(registry.FindClass("Test::Widget"), &scripted);
        {
            ClassInfo again("Test::Widget", nullptr, nullptr, nullptr, false);
            EXPECT_EQ(registry.FindClass("Test::Widget"), &again);
        }
        // The one it took over answers again, with the engine's class behind.
        EXPECT_EQ(registry.FindClass("Test::Widget"), &scripted);
        std::vector<ClassInfo*> list;
        registry.GetClassList(list);
        // The list holds the description that answers, once, and not the one it hides.
        EXPECT_EQ(std::count(list.begin(), list.end(), &scripted), 1);
        EXPECT_EQ(std::count(list.begin(), list.end(), Widget::GetClassInfo()), 0);
    }
    EXPECT_EQ(registry.FindClass("Test::Widget"), Widget::GetClassInfo());

    // A description that goes while another answers for the name leaves it.
    auto first = std::make_unique<ClassInfo>("Test::Fleeting", nullptr, nullptr, nullptr, false);
    ClassInfo second("Test::Fleeting", nullptr, nullptr, nullptr, false);
    // Destroying the older, hidden description leaves the newer one answering.
    first.reset();
    EXPECT_EQ(registry.FindClass("Test::Fleeting"), &second);
}

TEST_F(ClassInfoTest, RegistrationRunsOnceAndBaseLinksLeadToObject)
{
    // Registering a second time adds nothing: Widget still has 12 own properties, and both lookups
    // give the same descriptor.
    RegisterTestClasses();
    EXPECT_EQ(Widget::GetClassInfo()->GetProperty("Ratio", false), Widget::GetClassInfo()->FindProperty("Ratio"));
    std::vector<PropertyInfo*> properties;
    Widget::GetClassInfo()->GetProperties(properties, false);
    EXPECT_EQ(properties.size(), 12u);
    EXPECT_EQ(Gadget::GetClassInfo()->GetBaseClassInfo(), Widget::GetClassInfo());
    EXPECT_EQ(Widget::GetClassInfo()->GetBaseClassInfo(), Object::GetClassInfo());
    EXPECT_EQ(Object::GetClassInfo()->GetBaseClassInfo(), nullptr);
}

// Scripts may derive classes from classes as deep as they like: the lists
// of a chain of 300,000 are gathered, and the chain, deleted from its root
// on, is freed when its last class goes, without a call per level.
TEST_F(ClassInfoTest, AChainOfDerivedClassesOfAnyLengthIsWalkedAndFreed)
{
    struct FreedRecord : LooseProperty {
        using LooseProperty::LooseProperty;
        ~FreedRecord() override { ++RecordsFreed; }
    };
    constexpr int LENGTH = 300000;
    std::vector<ClassInfo*> chain;
    // Each level takes the previous one as its base, so the last is 300,000 levels deep.
    for (int i = 0; i < LENGTH; ++i)
        chain.push_back(
            new ClassInfo("Test::Level" + std::to_string(i), chain.empty() ? nullptr : chain.back(), nullptr, nullptr, false));
    chain.front()->RegisterProperty(new FreedRecord("Deepest", chain.front(), 0));
    chain.back()->RegisterProperty(new LooseProperty("Own", chain.back(), 0));
    std::vector<PropertyInfo*> properties;
    // Listed base first: Deepest from the root of the chain, then Own from its last class.
    chain.back()->GetProperties(properties, true);
    EXPECT_EQ(NamesOf(properties), (std::vector<std::string> { "Deepest", "Own" }));
    EXPECT_EQ(chain.back()->GetArchiveLayout().properties.size(), 2u);

    RecordsFreed = 0;
    // Deleted root first; after the loop Level0 is gone from the registry and its one property has
    // been freed.
    for (ClassInfo* info : chain)
        DeleteWhenIdle(info);
    EXPECT_EQ(ClassRegistry::GetInstance().FindClass("Test::Level0"), nullptr);
    EXPECT_EQ(RecordsFreed, 1);
}

TEST_F(ClassInfoTest, DynamicCastTestsTheClass)
{
    Gadget gadget;
    Object plain;
    Object* asObject = &gadget;
    EXPECT_EQ(DynamicCast<Widget>(asObject), &gadget);
    EXPECT_EQ(DynamicCast<Gadget>(&plain), nullptr);
    EXPECT_EQ(DynamicCast<Widget>(static_cast<Object*>(nullptr)), nullptr);
    // Overriding a plain Object's class info does not make DynamicCast to Widget succeed.
    plain.OverrideClassInfo(Widget::GetClassInfo());
    EXPECT_EQ(DynamicCast<Widget>(&plain), nullptr);
}

} // namespace
