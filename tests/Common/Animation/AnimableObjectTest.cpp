/*
 * Checks the animator collection an animable object owns: one animator per animatable property,
 * created, bound, erased, cloned, written to and read from archives, and the fatal exits that
 * guard its rules. The fixture registers the test classes, clears the shared record of trigger
 * hook calls, and gives each test a graphic whose collection is reached through a reference
 * member. Death tests run the call in a child process that must exit with code 1 and print the
 * given text.
 */
#include "AnimationTestClasses.h"
#include "ArchiveRoundTrip.h"

#include "Common/Animation/TypedAnimator.h"
#include "Common/Objects/ClassRegistry.h"
#include "Common/Objects/CollectionInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zobrel;
using namespace AnimationTest;

namespace {

class AnimableObjectTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        TriggerHookCalls().clear();
    }

    static std::vector<std::string> PropertyNames(const AnimatorCollection& animators)
    {
        std::vector<std::string> names;
        for (int i = 0; i < animators.GetCount(); ++i)
            names.push_back(animators.Get(i) ? animators.Get(i)->GetProperty()->GetName() : "(empty)");
        return names;
    }

    // Adds one key of value 1 or true at lastFrame; any animator that is not float-typed is taken
    // as bool-typed.
    static Animator* Keyed(Animator* animator, int lastFrame)
    {
        if (auto* floats = dynamic_cast<TypedAnimator<float>*>(animator))
            floats->GetKeySequence().SetKey(lastFrame, 1.0f, 0);
        else
            static_cast<TypedAnimator<bool>*>(animator)->GetKeySequence().SetKey(lastFrame, true, 0);
        return animator;
    }

    Graphic graphic;
    // Declared after graphic so the reference binds to a constructed object, since members
    // initialise in declaration order.
    AnimatorCollection& animators = graphic.GetAnimators();
};

using AnimableObjectDeathTest = AnimableObjectTest;

} // namespace

TEST_F(AnimableObjectTest, LastFrameNumberIsTheLatestKeyAndNeverNegative)
{
    EXPECT_EQ(graphic.GetLastFrameNumber(), 0);
    // A key at -5 leaves the last frame at its floor of 0; afterwards it is the largest key frame
    // over all animators, 40 rather than 25.
    Keyed(animators.Create("Rotation"), -5);
    EXPECT_EQ(graphic.GetLastFrameNumber(), 0);
    Keyed(animators.Get(0), 40);
    Keyed(animators.Create("Visible"), 25);
    EXPECT_EQ(graphic.GetLastFrameNumber(), 40);
}

TEST_F(AnimableObjectTest, CreateAddsOneAnimatorPerAnimatableProperty)
{
    Animator* position = animators.Create("Position");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->GetClassName(), "Zobrel::TypedAnimator<Zobrel::Vector2>");
    EXPECT_EQ(position->GetPropertyPath(), "Position@Zobrel::Graphic");
    // A second Create for the same property returns the first animator instead of adding one.
    EXPECT_EQ(animators.Create("Position"), position);
    EXPECT_EQ(animators.Find("Position"), position);
    EXPECT_EQ(animators.GetCount(), 1);

    EXPECT_EQ(animators.Create("Name"), nullptr); // not animatable
    EXPECT_EQ(animators.GetCount(), 1);
    EXPECT_EQ(animators.Find("Name"), nullptr);
    EXPECT_EQ(animators.Find("position"), nullptr); // names compare exactly

    Image image; // base-class properties are found too
    // The path names the class that declares the property, Graphic, not Image.
    EXPECT_EQ(image.GetAnimators().Create("Rotation")->GetPropertyPath(), "Rotation@Zobrel::Graphic");
}

TEST_F(AnimableObjectTest, SetBindsOnlyUnboundAnimatorsAndEraseDeletes)
{
    animators.Set("Rotation", new TypedAnimator<float>());
    EXPECT_EQ(PropertyNames(animators), (std::vector<std::string> { "Rotation" }));

    auto* position = new TypedAnimator<Vector2>();
    position->ResolveProperty("Position@Zobrel::Graphic");
    // Set binds an unbound animator to the given name, but one already bound to Position keeps
    // Position and is appended as such.
    animators.Set("Rotation", position); // keeps its own binding
    EXPECT_EQ(PropertyNames(animators), (std::vector<std::string> { "Rotation", "Position" }));

    // Erasing a property that has no animator changes nothing.
    animators.Erase("Visible");
    EXPECT_EQ(animators.GetCount(), 2);
    animators.Erase("Rotation");
    EXPECT_EQ(PropertyNames(animators), (std::vector<std::string> { "Position" }));
}

TEST_F(AnimableObjectDeathTest, APropertyHasAtMostOneAnimator)
{
    animators.Create("Rotation");
    EXPECT_EXIT(animators.Set("Rotation", new TypedAnimator<float>()), testing::ExitedWithCode(1),
        "AnimatorCollection.cpp");
    // Only the dying child hands it over; this process keeps it.
    auto second = std::make_unique<TypedAnimator<float>>();
    second->ResolveProperty("Rotation@Zobrel::Graphic");
    EXPECT_EXIT(animators.Insert(0, second.get()), testing::ExitedWithCode(1), "AnimatorCollection.cpp");
    animators.Create("Visible");
    // With Rotation and Visible present, putting the Rotation-bound animator in slot 1 would make
    // Rotation appear twice.
    EXPECT_EXIT(animators.Put(1, second.get()), testing::ExitedWithCode(1), "AnimatorCollection.cpp");
    EXPECT_EXIT(animators.Create("Nothing"), testing::ExitedWithCode(1), "Unknown property 'Nothing' in Zobrel::Graphic");
    // Each dying call ran in its child, so this process holds two slots and index 2 is out of
    // range.
    EXPECT_EXIT(animators.CheckUniqueProperty(2), testing::ExitedWithCode(1), "Index out of bounds");
}

TEST_F(AnimableObjectTest, ApplyCaptureAndHooksWalkTheAnimatorsAndSkipEmptySlots)
{
    static_cast<TypedAnimator<float>*>(animators.Create("Rotation"))->GetKeySequence().SetKey(0, 0.0f, 0);
    // The two new slots stay empty, and Create appends Trigger after them instead of filling one.
    animators.SetCount(3); // as a script may do through "count"
    TypedAnimator<std::string>* trigger = static_cast<TypedAnimator<std::string>*>(animators.Create("Trigger"));
    trigger->GetKeySequence().SetKey(10, "Go", 1);
    EXPECT_EQ(PropertyNames(animators), (std::vector<std::string> { "Rotation", "(empty)", "(empty)", "Trigger" }));

    graphic.SetRotation(2.5f);
    graphic.SetTrigger("Now");
    // Capturing at frame 10 adds a Rotation key of 2.5 with attribute 0 and overwrites Trigger's
    // existing key at 10 with the current "Now".
    graphic.CaptureAll(10);
    EXPECT_EQ(animators.Get(0)->GetKeyCount(), 2u);
    EXPECT_EQ(animators.Get(0)->GetAttributes(1), 0u);
    EXPECT_EQ(trigger->GetKeyValue(0), "Now");
    // The attribute argument goes on each captured key; Trigger's new key at 20 is its index 1.
    graphic.CaptureAll(20, 1);
    EXPECT_EQ(trigger->GetAttributes(1), 1u);
    EXPECT_EQ(graphic.GetLastFrameNumber(), 20);

    graphic.SetTrigger("Later");
    // Rotation lies halfway between 0 at frame 0 and 2.5 at frame 10, so 1.25; frame 5 precedes
    // Trigger's first key at 10, whose "Now" still replaces "Later".
    graphic.ApplyAnimators(250); // frame 5
    EXPECT_EQ(graphic.GetRotation(), 1.25f);
    EXPECT_EQ(graphic.GetTrigger(), "Now");

    // Only one hook call is recorded, for the key at index 0 on frame 10.
    graphic.FireKeyHooks(10);
    ASSERT_EQ(TriggerHookCalls().size(), 1u);
    EXPECT_EQ(TriggerHookCalls()[0].target, &graphic);
    EXPECT_EQ(TriggerHookCalls()[0].keyIndex, 0);
}

TEST_F(AnimableObjectTest, AssignClonesKeepsTheSourceOrderAndSharesKeys)
{
    Graphic source;
    Keyed(source.GetAnimators().Create("Rotation"), 10);
    source.GetAnimators().Create("Position");
    source.GetAnimators().Create("Visible");

    animators.Create("Visible");
    animators.Create("Position");
    animators.Create("Rotation");
    // The result follows the source's order, not the target's, and each clone is a new animator
    // sharing the source's key storage.
    animators.AssignClones(source.GetAnimators());
    EXPECT_EQ(PropertyNames(animators), (std::vector<std::string> { "Rotation", "Position", "Visible" }));
    auto& clonedKeys = static_cast<TypedAnimator<float>*>(animators.Get(0))->GetKeySequence();
    EXPECT_TRUE(clonedKeys.SharesKeysWith(static_cast<TypedAnimator<float>*>(source.GetAnimators().Get(0))->GetKeySequence()));
    EXPECT_NE(animators.Get(0), source.GetAnimators().Get(0));

    // Assigning a collection its own clones keeps its three animators.
    animators.AssignClones(animators);
    EXPECT_EQ(animators.GetCount(), 3);
}

TEST_F(AnimableObjectTest, AnimatorsTravelThroughArchives)
{
    Keyed(animators.Create("Rotation"), 3);
    static_cast<TypedAnimator<Vector2>*>(animators.Create("Position"))->GetKeySequence().SetKey(0, { 1.0f, 2.0f }, 0);

    const std::string text = WriteArchive(ArchiveForm::Text, [&](OArchive& archive) { graphic.Write(archive); });
    // The text form lists animators in collection order, float before Vector2.
    EXPECT_NE(text.find("Animators [\n"), std::string::npos) << text;
    EXPECT_LT(text.find("TypedAnimator<float>"), text.find("TypedAnimator<Zobrel::Vector2>"));

    for (ArchiveForm form : { ArchiveForm::Text, ArchiveForm::Binary }) {
        SCOPED_TRACE(ToString(form));
        const std::string bytes = WriteArchive(form, [&](OArchive& archive) { graphic.Write(archive); });
        Graphic read;
        // Reading replaces this Visible animator instead of adding to it.
        read.GetAnimators().Create("Visible"); // replaced by what is read
        ReadArchive(form, bytes, [&](IArchive& archive) { read.Read(archive); });
        EXPECT_EQ(PropertyNames(read.GetAnimators()), (std::vector<std::string> { "Rotation", "Position" }));
        EXPECT_EQ(read.GetLastFrameNumber(), 3);
    }

    const std::string empty = WriteArchive(ArchiveForm::Text, [&](OArchive& archive) { Graphic().Write(archive); });
    // A graphic without animators writes no Animators section at all.
    EXPECT_EQ(empty.find("Animators"), std::string::npos);
}

TEST_F(AnimableObjectTest, ReadingDropsAnimatorsOfObsoleteOrUnanimatableProperties)
{
    const std::string text = "'Zobrel::Graphic' { Animators [\n"
                             " 'Zobrel::TypedAnimator<float>' { Property 'Rotation@Zobrel::Graphic'"
                             " Frames [ 0 ] Attributes [ 0 ] Keys [ 1 ] }\n"
                             " 'Zobrel::TypedAnimator<float>' { Property 'RandMotionRadius@Zobrel::Graphic'"
                             " Frames [ 0 ] Attributes [ 0 ] Keys [ 1 ] }\n"
                             " 'Zobrel::TypedAnimator<std::basic_string<char,std::char_traits<char>,"
                             "std::allocator<char>>>' { Property 'Name@Zobrel::Graphic'"
                             " Frames [ ] Attributes [ ] Keys [ ] }\n"
                             " 'Zobrel::TypedAnimator<bool>' { Property 'Visible@Zobrel::Graphic'"
                             " Frames [ 0 ] Attributes [ 0 ] Keys [ false ] }\n"
                             "] }";
    ReadArchive(ArchiveForm::Text, text, [&](IArchive& archive) { graphic.Read(archive); });
    // The animator for a property the class lacks and the one for unanimatable Name are dropped;
    // the rest keep their order.
    EXPECT_EQ(PropertyNames(animators), (std::vector<std::string> { "Rotation", "Visible" }));
}

TEST_F(AnimableObjectDeathTest, AnArchivedItemThatIsNoAnimatorIsFatal)
{
    const std::string text = "'Zobrel::Graphic' { Animators [ 'Zobrel::AnimableObject' { } ] }";
    EXPECT_EXIT(ReadArchive(ArchiveForm::Text, text, [&](IArchive& archive) { graphic.Read(archive); }),
        testing::ExitedWithCode(1), "ReadCollectionFromArchive failed: invalid collection item class");
}

TEST_F(AnimableObjectTest, TheAnimatorsCollectionIsRegistered)
{
    ClassInfo* info = ClassRegistry::GetInstance().GetClass("Zobrel::AnimableObject");
    // The class is concrete, derives directly from Object and declares an Animators collection of
    // Animator items.
    EXPECT_FALSE(info->IsAbstract());
    EXPECT_EQ(info->GetBaseClassInfo(), Object::GetClassInfo());
    const CollectionInfo* collection = info->FindCollection("Animators", false);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->GetItemClassInfo(), Animator::GetClassInfo());

    // Through the descriptor an object that is no animator becomes an empty slot.
    AnimableObject notAnAnimator;
    // Add returns null yet the count rises to 1, leaving an empty slot rather than holding the
    // stack object.
    EXPECT_EQ(collection->Add(&graphic, &notAnAnimator), nullptr);
    EXPECT_EQ(animators.GetCount(), 1);
    EXPECT_NE(collection->Add(&graphic, new TypedAnimator<float>()), nullptr);
    EXPECT_EQ(animators.GetCount(), 2);
}
