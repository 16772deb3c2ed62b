/*
 * Checks the object model as scripts see it: object collections and their ownership, removal by
 * item or index, entries left stale by deleted items, reads out of range, class records found and
 * defined by name, typed property descriptors, and animators. The fixture registers the dial
 * classes and creates `g` by class name through the registry. Tests that delete `g` set it to nil
 * so teardown skips it. Results are compared as printed Lua values, and fatal reads are checked as
 * process exits with code 1.
 */
#include "tests/Bindings/BindingFixture.h"

#include "tests/Bindings/BindingTestClasses.h"

#include "Common/Objects/LiveObjects.h"

namespace BindingsTest {
namespace {

using namespace Zobrel;

// A dial "g" made by name (scripts see it as the nearest bound class,
// AnimableObject).
class ObjectModelTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        RegisterDialClasses();
        Check("registry = Z.ClassRegistry:GetInstance(); g = registry:CreateObject('Test::FineDial')");
    }
    void TearDown() override
    {
        Run("if g then g:delete() end");
        BindingTest::TearDown();
    }
};

TEST_F(ObjectModelTest, ObjectCollectionsShareTheCollectionMembers)
{
    // Add returns its argument, and Insert(1, d) places d between a and b, so the order is a, d,
    // b.
    Check("c = Z.ObjectCollection(); a, b, d = Z.Object:new(), Z.Object:new(), Z.Object:new()"
          "; added = c:Add(a); c:Add(b); c:Insert(1, d)");
    // A collection owns its items by default. IndexOf gives -1 for an item not held. Extract
    // returns the item without deleting it: after extracting d and then index 0, only b remains.
    ExpectValues({
        { "rawequal(added, a)", "true" },
        { "c.count", "3" },
        { "c.ownsObjects", "true" },
        { "rawequal(c:GetFirst(), a) and rawequal(c:Get(1), d) and rawequal(c:GetLast(), b)", "true" },
        { "rawequal(c[2], b)", "true" },
        { "c:IndexOf(b)", "2" },
        { "c:IndexOf(Z.Object())", "-1" },
        { "c:Exists(d)", "true" },
        { "c:Exists(Z.Object())", "false" },
        { "rawequal(c:Extract(d), d) and c.count", "2" },
        { "rawequal(c:Extract(0), a) and c.count", "1" },
    });
    // With only b left, Put(0, a) deletes b and Remove(0) deletes a, leaving the collection empty.
    Check("c:Put(0, a); c:Remove(0)"); // Put releases b (owned: deleted)
    EXPECT_EQ(Eval("c.count .. tostring(c:IsEmpty())"), "0true");
    EXPECT_NE(ErrorOf("return b.className").find("Attempt to access destroyed Zobrel::Object"), std::string::npos);

    // Growing makes empty slots; a number removes by index.
    Check("c.count = 3");
    ExpectValues({ { "c:Get(0)", "nil" }, { "c:IsEmpty()", "false" }, { "c:IndexOf(nil)", "0" } });
    // d, extracted earlier, is put into slot 1 and removed by item. nil then removes index 0, and
    // Clear empties the rest.
    Check("c:Put(1, d); c:Remove(d); c:Remove(nil); c:Clear()");
    EXPECT_EQ(Eval("c.count"), "0");
}

TEST_F(ObjectModelTest, NilGivenToRemoveOrExtractIsIndexZero)
{
    struct Case {
        const char* kind;
        const char* twoItems; // `c` holding `first` and `second`
    };
    // The same two-item scenario runs over object, actor, marker and animator collections. An
    // actor collection needs a compound owner, and an animator collection is `g`'s own.
    for (const Case& c : {
             Case { "objects",
                 "c = Z.ObjectCollection(); first = c:Add(Z.Object:new()); second = c:Add(Z.Object:new())" },
             Case { "actors",
                 "owner = Z.Actor:new(); owner.compound = true; c = owner.actors; first = c:Add(Z.Actor:new()); "
                 "second = c:Add(Z.Actor:new())" },
             Case { "markers",
                 "owner = Z.Actor:new(); c = owner.markers; first, second = Z.Marker:new(), Z.Marker:new(); "
                 "first.frame = 1; second.frame = 2; c:Add(first); c:Add(second)" },
             Case { "animators", "c = g.animators; first = c:Create('Angle'); second = c:Create('Lit')" },
         }) {
        Check(c.twoItems);
        // Extract(nil) takes index 0, returning `first` and leaving `second` at 0 with a count of
        // 1.
        EXPECT_EQ(Eval("rawequal(c:Extract(nil), first) and rawequal(c:Get(0), second) and c.count"), "1")
            << c.kind;
        // `first` is put back at 0, so Remove(nil) must take it again.
        Check("c:Insert(0, first); c:Remove(nil)");
        EXPECT_EQ(Eval("rawequal(c:Get(0), second) and c.count"), "1") << c.kind;
        // `owner` is reset to nil so that a later case without an owner does not delete it twice.
        Check("c:Clear(); if owner then owner:delete(); owner = nil end");
    }
}

TEST_F(ObjectModelTest, CollectionsDeleteOwnedItemsWhenTheyShrink)
{
    // LiveObjects counts engine objects alive, so each step is measured against this baseline.
    const int before = LiveObjects::Count();
    // Three objects are made. Shrinking the non-owning keeper to 0 does not delete `kept`, so the
    // count rises by 3.
    Check("owner = Z.ObjectCollection(); owner:Add(Z.Object:new()); owner:Add(Z.Object:new())"
          "; keeper = Z.ObjectCollection(false); kept = keeper:Add(Z.Object:new()); keeper.count = 0");
    EXPECT_EQ(LiveObjects::Count(), before + 3);
    // Shrinking the owning collection to 1 deletes the item that falls off, leaving 2 extra
    // objects.
    Check("owner.count = 1");
    EXPECT_EQ(LiveObjects::Count(), before + 2);
    // Collecting `owner` frees its last item with it, and `kept` is deleted by hand, which
    // restores the baseline.
    Check("owner = nil; kept:delete()");
    CollectGarbage();
    EXPECT_EQ(LiveObjects::Count(), before);
}

// A collection that does not own its items only refers to them: an item
// deleted meanwhile is a stale entry, which every later change of the
// collection drops without reaching the freed object.
TEST_F(ObjectModelTest, AnItemDeletedWhileACollectionRefersToItIsDroppedUntouched)
{
    // Each change runs on a fresh collection whose only item was deleted after it was added;
    // afterwards the object must no longer be found.
    for (const char* change : { "c:Put(0, nil)", "c:Remove(0)", "c:Extract(0)", "c.count = 0", "c:Clear()" }) {
        Check("c = Z.ObjectCollection(false); o = Z.Object:new(); c:Add(o); o:delete()");
        Check(change);
        EXPECT_EQ(Eval("c:IndexOf(o)"), "-1") << change;
    }
    // Until then the slot reads as empty, also once the collection owns.
    Check("c = Z.ObjectCollection(false); o = Z.Object:new(); kept = Z.Object:new(); c:Add(o); c:Add(kept)"
          "; o:delete()");
    ExpectValues({ { "c:Get(0)", "nil" }, { "c[0]", "nil" }, { "c:GetFirst()", "nil" }, { "c:IndexOf(nil)", "0" },
        { "rawequal(c:GetLast(), kept)", "true" } });
    // Switching to ownership and clearing deletes `kept` but does not touch the slot of the freed
    // `o`.
    Check("c.ownsObjects = true; c:Clear()");
    EXPECT_NE(Eval("kept.className").find("destroyed"), std::string::npos) << "the collection owned what it held";
    Check("c = Z.ObjectCollection(false); o = Z.Object:new(); c:Add(o); o:delete()");
    // Extracting a stale entry returns nil rather than the freed object.
    EXPECT_EQ(Eval("c:Extract(0)"), "nil");
}

TEST_F(ObjectModelTest, ReadsOutsideACollectionAreFatal)
{
    Check("c = Z.ObjectCollection(); c.count = 2");
    // Reading the first or last item of an empty collection, index 2 of a count of 2, or index -1
    // each ends the process.
    for (const char* read : { "Z.ObjectCollection():GetFirst()", "Z.ObjectCollection():GetLast()", "c:Get(2)",
             "return c[-1]" })
        EXPECT_EXIT(Run(read), testing::ExitedWithCode(1), "Index out of bounds") << read;
    // Removing an object that the collection does not hold also ends the process.
    EXPECT_EXIT(Run("c:Remove(Z.Object())"), testing::ExitedWithCode(1), "Object not found");
}

TEST_F(ObjectModelTest, ClassesAreFoundCreatedAndDefinedByName)
{
    // Lookups by name return their verdict or record together with the name asked for.
    // Zobrel::Object is the root and has no base.
    ExpectValues({
        { "g.className", "Test::FineDial" },
        { "g:IsKindOf('Test::Dial')", "true" },
        { "select(2, g:IsKindOf('Nothing'))", "Nothing" },
        { "registry:FindClass('Test::FineDial').baseClassInfo.className", "Test::Dial" },
        { "select(2, registry:FindClass('Nope'))", "Nope" },
        { "registry:FindClass('Test::FineDial'):IsKindOf(registry:FindClass('Test::Dial'))", "true" },
        { "registry:FindClass('Zobrel::Object').baseClassInfo", "nil" },
    });

    // Both records use one name; the second registered takes the registry's entry.
    Check("first = Z.ClassInfo:new('Test::Scripted', registry:FindClass('Zobrel::Object'))"
          "; second = Z.ClassInfo('Test::Scripted', nil)");
    EXPECT_EQ(Eval("rawequal(registry:FindClass('Test::Scripted'), second)"), "true");
    // The record that lost its name's entry goes without touching it.
    Check("first:delete()");
    // Deleting the first record leaves the entry that now belongs to `second` in place.
    EXPECT_EQ(Eval("rawequal(registry:FindClass('Test::Scripted'), second)"), "true");
    // Both $CLASS_NAME$ placeholders are replaced with the class name.
    Check("second.metadata = 'class $CLASS_NAME$ of $CLASS_NAME$'");
    EXPECT_EQ(Eval("second.metadata"), "class Test::Scripted of Test::Scripted");
    // `second` was made by call and is Lua-owned; collecting it removes its name from the
    // registry.
    Check("second = nil");
    CollectGarbage();
    EXPECT_EQ(Eval("registry:FindClass('Test::Scripted')"), "nil");

    // Only a class of what the object is: another's properties would be
    // written into it.
    Check("o = Z.Object(); scripted = Z.Lua__ClassInfo:new('Test::OfObject', registry:FindClass('Zobrel::Object'))"
          "; o:OverrideClassInfo(scripted)");
    EXPECT_EQ(Eval("o.className"), "Test::OfObject");
    EXPECT_EQ(ErrorOf("o:OverrideClassInfo(registry:FindClass('Test::FineDial'))"),
        "OverrideClassInfo: a Zobrel::Object can't take the class Test::FineDial");
    // The object is given back its own class before the scripted record is deleted.
    Check("o:OverrideClassInfo(registry:FindClass('Zobrel::Object')); scripted:delete()");
}

TEST_F(ObjectModelTest, PropertiesAreReadAndWrittenThroughTheirTypedDescriptor)
{
    Check("info = registry:FindClass('Test::FineDial'); rotation, name = info:FindProperty('Angle')");
    // Angle is declared on Test::Dial, so searching Test::FineDial with false, which keeps the
    // search to the class itself, finds nothing. The same holds for obsolete properties.
    ExpectValues({
        { "name", "Angle" },
        { "rotation.name", "Angle" },
        { "tolua.type(rotation.ownerClass)", "const Zobrel::ClassInfo" },
        { "rotation.ownerClass.className", "Test::Dial" },
        { "info:FindProperty('Angle', false)", "nil" },
        { "info:FindObsoleteProperty('Notch').name", "Notch" },
        { "info:FindObsoleteProperty('Notch', false)", "nil" },
    });
    // Each descriptor is cast to its typed class before use; SetValue with no value sets the bool
    // property to false.
    Check("float = tolua.cast(rotation, 'Zobrel::FloatPropertyInfo'); float:SetValue(g, 2.5)"
          "; text = tolua.cast(info:FindProperty('Label'), 'Zobrel::StringPropertyInfo'); text:SetValue(g, 'hero')"
          "; flag = tolua.cast(info:FindProperty('Lit'), 'Zobrel::BoolPropertyInfo'); flag:SetValue(g)");
    ExpectValues({
        { "float:GetValue(g)", "2.5" },
        { "text:GetValue(g)", "hero" },
        { "flag:GetValue(g)", "false" },
    });
    // Only objects of the property's class: others are script errors.
    EXPECT_EQ(ErrorOf("return float:GetValue(Z.Object())"), "Zobrel::Object has no property 'Angle'");
    EXPECT_EQ(ErrorOf("text:SetValue(nil, 'x')"), "bad argument #2 to 'SetValue' (Zobrel::Object expected, got nil)");
}

TEST_F(ObjectModelTest, AnimatorsAreMadeCapturedAndApplied)
{
    // Create returns the animator and the property name. Two keys are captured: frame 0 at the
    // current angle, and frame 20 with attribute 1 after the angle is set to 90.
    Check("rotation = tolua.cast(registry:FindClass('Test::FineDial'):FindProperty('Angle'),"
          " 'Zobrel::FloatPropertyInfo')"
          "; animator, property = g.animators:Create('Angle'); animator:Capture(g, 0)"
          "; rotation:SetValue(g, 90); animator:Capture(g, 20, 1)");
    ExpectValues({
        { "property", "Angle" },
        { "rawequal(g.animators:Find('Angle'), animator)", "true" },
        { "g.animators.count", "1" },
        { "animator:GetKeyCount()", "2" },
        { "animator:GetFrameNumber(1)", "20" },
        { "animator:GetAttributes(1)", "1" },
        { "animator:GetLastFrameNumber()", "20" },
        { "g:GetLastFrameNumber()", "20" },
        { "tolua.type(animator)", "Zobrel::Animator" },
    });
    // Applying at frame 0 restores the captured angle of 0.
    Check("g:ApplyAnimators(0)");
    EXPECT_EQ(Eval("rotation:GetValue(g)"), "0");
    // At frame 1000, past the last key, the clone gives the last key's value, 90.
    Check("copy = animator:Clone(); copy:Apply(g, 1000)");
    EXPECT_EQ(Eval("rotation:GetValue(g)"), "90");
    // Clones are the engine's: another dial's collection takes this one.
    Check("other = registry:CreateObject('Test::Dial'); other.animators:Add(copy); other:delete()"
          "; animator:RemoveKey(0); g:CaptureAll(5)");
    EXPECT_EQ(Eval("animator:GetFrameNumber(0) .. ',' .. animator:GetKeyCount()"), "5,2");
    Check("g.animators:Erase('Angle')");
    EXPECT_EQ(Eval("g.animators.count"), "0");

    // An unknown property name ends the process; Literally makes the message match as plain text.
    EXPECT_EXIT(Run("g.animators:Create('Nope')"), testing::ExitedWithCode(1),
        Literally("Unknown property 'Nope' in Test::FineDial"));
}

TEST_F(ObjectModelTest, CollectionsAndAnimatorsOfADeadObjectAreScriptErrors)
{
    // The collection and animator are kept after `g` is deleted; `g` is set to nil so teardown
    // skips it.
    Check("animators = g.animators; animator = animators:Create('Angle'); g:delete(); g = nil");
    // Each use must raise the destroyed-object error that names the object's id.
    for (const char* use : { "return animators.count", "return animators:Get(0)", "return animator:GetKeyCount()" })
        EXPECT_NE(ErrorOf(use).find("Attempt to access destroyed Zobrel::Object (object id: 0"), std::string::npos)
            << use;
}

} // namespace
} // namespace BindingsTest
