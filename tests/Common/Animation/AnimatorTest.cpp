/*
 * Tests the typed animators. The tests cover creation by registered class name, applying and
 * capturing keys on a Graphic, key sharing after Clone and Assign, resolving property paths, key
 * hooks, the registry's bindings and archive round trips. Before each test the fixture registers
 * the test classes and clears the hook call list, and RotationAnimator binds a float animator to
 * Graphic's Rotation through PropertyOf. The death tests use the same fixture and check the exit
 * code 1 and the message of each misuse.
 */
#include "AnimationTestClasses.h"
#include "ArchiveRoundTrip.h"

#include "Common/Animation/AnimatorRegistry.h"
#include "Common/Animation/TypedAnimator.h"
#include "Common/Objects/ClassRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Zobrel;
using namespace AnimationTest;

namespace {

class AnimatorTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        // The hook list is a process-wide static, so clearing it here keeps one test's hook calls
        // out of the next test's assertions.
        TriggerHookCalls().clear();
    }

    static const PropertyInfo* PropertyOf(const char* className, const char* name)
    {
        // The result of GetClass is dereferenced without a check, so only registered class names
        // are passed here.
        return ClassRegistry::GetInstance().GetClass(className)->GetProperty(name, false);
    }

    // A float animator bound to Graphic's Rotation.
    static std::unique_ptr<TypedAnimator<float>> RotationAnimator()
    {
        auto animator = std::make_unique<TypedAnimator<float>>();
        // SetBinding takes the PropertyInfo directly and does no path parsing, unlike
        // ResolveProperty.
        animator->SetBinding(PropertyOf("Zobrel::Graphic", "Rotation"));
        return animator;
    }
};

using AnimatorDeathTest = AnimatorTest;

} // namespace

TEST_F(AnimatorTest, EveryAnimatorClassIsCreatedByItsExactName)
{
    // Each name must match the registered spelling exactly: std::string appears as its full
    // basic_string form, with no spaces after the commas.
    const char* const names[] = {
        "Zobrel::TypedAnimator<float>",
        "Zobrel::TypedAnimator<int>",
        "Zobrel::TypedAnimator<unsigned int>",
        "Zobrel::TypedAnimator<bool>",
        "Zobrel::TypedAnimator<std::basic_string<char,std::char_traits<char>,std::allocator<char>>>",
        "Zobrel::TypedAnimator<Zobrel::Color>",
        "Zobrel::TypedAnimator<Zobrel::Vector2>",
        "Zobrel::TypedAnimator<Zobrel::RandomPair>",
        "Zobrel::TypedAnimator<Zobrel::BlendMode>",
        "Zobrel::TypedAnimator<Zobrel::Movie::Action>",
        "Zobrel::TypedAnimator<Zobrel::Audio::Action>",
        "Zobrel::TypedAnimator<Zobrel::EmitterShape>",
        "Zobrel::TypedAnimator<Zobrel::EmissionType>",
        "Zobrel::TypedAnimator<Zobrel::HorizontalAlignment>",
        "Zobrel::TypedAnimator<Zobrel::VerticalAlignment>",
        "Zobrel::TypedAnimator<Zobrel::SoundGroupType>",
    };
    ClassInfo* animatorClass = ClassRegistry::GetInstance().GetClass("Zobrel::Animator");
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ClassInfo* info = ClassRegistry::GetInstance().FindClass(name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->GetBaseClassInfo(), animatorClass);
        EXPECT_FALSE(info->IsAbstract());
        std::unique_ptr<Object> object(info->CreateInstance());
        Animator* animator = dynamic_cast<Animator*>(object.get());
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->GetClassName(), name);
        // A fresh instance has no bound property and no keys.
        EXPECT_EQ(animator->GetProperty(), nullptr);
        EXPECT_EQ(animator->GetKeyCount(), 0u);
    }
    EXPECT_EQ(TypedAnimator<unsigned int>::GetClassInfo()->GetClassName(), "Zobrel::TypedAnimator<unsigned int>");
    // unsigned int is found only under its full spelling; the short form "unsigned" finds no
    // class.
    EXPECT_EQ(ClassRegistry::GetInstance().FindClass("Zobrel::TypedAnimator<unsigned>"), nullptr);
    EXPECT_TRUE(animatorClass->IsAbstract());
}

TEST_F(AnimatorDeathTest, TheAbstractAnimatorCannotBeCreated)
{
    // CreateObject on an abstract class ends the process with code 1 instead of returning null.
    EXPECT_EXIT(ClassRegistry::GetInstance().CreateObject("Zobrel::Animator"), testing::ExitedWithCode(1),
        "Attempt to instantiate abstract class");
}

TEST_F(AnimatorTest, ApplyEvaluatesTheFrameOfTheTime)
{
    auto animator = RotationAnimator();
    Graphic graphic;
    // With no keys Apply writes nothing, which rotationWrites shows as 0.
    animator->Apply(&graphic, 100);
    EXPECT_EQ(graphic.rotationWrites, 0); // no keys: the property keeps its value

    animator->GetKeySequence().SetKey(0, 0.0f, 0);
    animator->GetKeySequence().SetKey(1000, 1000.0f, 0);
    const struct {
        int time;
        float rotation;
    } cases[] = { { 0, 0.0f }, { 49, 0.98f }, { 50, 1.0f }, { 12345, 246.9f } };
    for (const auto& c : cases) {
        animator->Apply(&graphic, c.time);
        EXPECT_FLOAT_EQ(graphic.GetRotation(), c.rotation) << c.time << " ms";
    }
    // One write for each of the four Apply calls with keys; the earlier keyless call added none.
    EXPECT_EQ(graphic.rotationWrites, 4);
}

TEST_F(AnimatorTest, ASingleKeyIsAppliedAtEveryTime)
{
    auto animator = RotationAnimator();
    // A lone key at frame 20 holds its value before and after its frame, so -500 ms and 5000 ms
    // both give 3.
    animator->GetKeySequence().SetKey(20, 3.0f, 1);
    Graphic graphic;
    for (int time : { -500, 0, 1000, 5000 }) {
        // The reset to 0 makes each pass show that Apply wrote 3 again.
        graphic.SetRotation(0.0f);
        animator->Apply(&graphic, time);
        EXPECT_EQ(graphic.GetRotation(), 3.0f) << time;
    }
}

TEST_F(AnimatorTest, CaptureStoresOrReplacesTheKeyAtTheFrame)
{
    auto animator = RotationAnimator();
    Graphic graphic;
    graphic.SetRotation(0.5f);
    // Capture reads the current property value and stores it as a key at frame 10, with attributes
    // 0 when none are given.
    animator->Capture(&graphic, 10);
    ASSERT_EQ(animator->GetKeyCount(), 1u);
    EXPECT_EQ(animator->GetFrameNumber(0), 10);
    EXPECT_EQ(animator->GetAttributes(0), 0u);
    EXPECT_EQ(animator->GetKeySequence().GetKeyValue(0), 0.5f);

    graphic.SetRotation(2.0f);
    // A second capture at the same frame replaces both the value and the attributes instead of
    // adding a key.
    animator->Capture(&graphic, 10, 2);
    ASSERT_EQ(animator->GetKeyCount(), 1u);
    EXPECT_EQ(animator->GetKeyValue(0), 2.0f);
    EXPECT_EQ(animator->GetAttributes(0), 2u);
}

TEST_F(AnimatorTest, ClonesShareKeysUntilOneChanges)
{
    auto source = RotationAnimator();
    source->SetRuntimeClass("Spinner");
    source->GetKeySequence().SetKey(0, 1.0f, 0);
    source->GetKeySequence().SetKey(10, 2.0f, 0);

    std::unique_ptr<Animator> clone(source->Clone());
    EXPECT_EQ(clone->GetClassName(), source->GetClassName());
    EXPECT_EQ(clone->GetRuntimeClass(), "Spinner");
    EXPECT_EQ(clone->GetBinding(), source->GetBinding());
    auto& cloneKeys = static_cast<TypedAnimator<float>&>(*clone).GetKeySequence();
    // Right after cloning, the clone and the source use the same key storage.
    EXPECT_TRUE(cloneKeys.SharesKeysWith(source->GetKeySequence()));

    Graphic graphic;
    graphic.SetRotation(7.0f);
    // A capture at frame 5 gives the clone a third key while the source keeps two, so the shared
    // keys are copied before the clone changes them.
    clone->Capture(&graphic, 5);
    EXPECT_EQ(clone->GetKeyCount(), 3u);
    EXPECT_EQ(source->GetKeyCount(), 2u);

    // A later change to the source leaves the clone's keys alone too, so the clone's first key is
    // still at frame 0.
    source->RemoveKey(0);
    EXPECT_EQ(clone->GetKeyCount(), 3u);
    EXPECT_EQ(clone->GetFrameNumber(0), 0);
}

TEST_F(AnimatorTest, AssignTakesTheBindingAndSharesTheKeys)
{
    auto source = RotationAnimator();
    source->GetKeySequence().SetKey(4, 1.0f, 0);
    TypedAnimator<float> target;
    target.Assign(*source);
    EXPECT_EQ(target.GetProperty(), source->GetProperty());
    EXPECT_TRUE(target.GetKeySequence().SharesKeysWith(source->GetKeySequence()));
    // Assigning the target to itself leaves the share count at 2, the source and the target.
    target.Assign(target);
    EXPECT_EQ(target.GetKeySequence().GetShareCount(), 2);
}

TEST_F(AnimatorTest, ThePropertyPathNamesTheClassThatRegisteredTheProperty)
{
    TypedAnimator<Vector2> animator;
    // A path has the form Property@Class, where Class is the class that registered the property.
    animator.ResolveProperty("Position@Zobrel::Graphic");
    EXPECT_EQ(animator.GetProperty(), PropertyOf("Zobrel::Graphic", "Position"));
    EXPECT_EQ(animator.GetPropertyPath(), "Position@Zobrel::Graphic");

    // Image animates Graphic's Position through the same registration.
    Image image;
    animator.GetKeySequence().SetKey(0, { 3.0f, 4.0f }, 0);
    // Image derives from Graphic, so the binding registered by Graphic can write Image's position;
    // the path still names Graphic.
    animator.Apply(&image, 0);
    EXPECT_EQ(image.GetPosition().x, 3.0f);
    EXPECT_EQ(animator.GetPropertyPath(), "Position@Zobrel::Graphic");

    // An obsolete property is still found, so old archives can be read.
    TypedAnimator<float> obsolete;
    obsolete.ResolveProperty("RandMotionRadius@Zobrel::Graphic");
    ASSERT_NE(obsolete.GetProperty(), nullptr);
    EXPECT_TRUE(obsolete.GetProperty()->IsObsolete());

    // A property that is not animatable leaves the animator unbound.
    TypedAnimator<std::string> plain;
    plain.ResolveProperty("Name@Zobrel::Graphic");
    // A property that is not animatable leaves the binding null without ending the process.
    EXPECT_EQ(plain.GetBinding(), nullptr);
}

TEST_F(AnimatorDeathTest, BadPropertyPathsAreFatal)
{
    TypedAnimator<float> animator;
    // A path with no class, an empty class or a second '@' panics.
    EXPECT_EXIT(animator.ResolveProperty("Rotation"), testing::ExitedWithCode(1), "Panic error");
    EXPECT_EXIT(animator.ResolveProperty("Rotation@"), testing::ExitedWithCode(1), "Panic error");
    EXPECT_EXIT(animator.ResolveProperty("Rotation@Zobrel::Graphic@X"), testing::ExitedWithCode(1), "Panic error");
    EXPECT_EXIT(animator.ResolveProperty("Rotation@Zobrel::Nothing"), testing::ExitedWithCode(1),
        "Unknown class: Zobrel::Nothing");
    // Only the class that registered the property is searched, so Rotation is unknown under Image
    // even though Image derives from Graphic.
    EXPECT_EXIT(animator.ResolveProperty("Rotation@Zobrel::Image"), testing::ExitedWithCode(1),
        "Unknown property 'Rotation' in Zobrel::Image");
    // An unbound animator has no path, and asking for one stops in Animator.cpp.
    EXPECT_EXIT(animator.GetPropertyPath(), testing::ExitedWithCode(1), "Animator.cpp");
}

TEST_F(AnimatorDeathTest, AnimatorsTouchOnlyPropertiesOfTheirOwnTypeAndClass)
{
    Graphic graphic;
    AnimableObject plain;
    TypedAnimator<float> unbound;
    EXPECT_EXIT(unbound.Apply(&graphic, 0), testing::ExitedWithCode(1), "Animator is not bound to a property");
    EXPECT_EXIT(unbound.Capture(&graphic, 0), testing::ExitedWithCode(1), "Animator is not bound to a property");
    // FireKeyHook on an unbound animator also exits, but its message comes from Animator.cpp, not
    // from the binding check.
    EXPECT_EXIT(unbound.FireKeyHook(&graphic, 0), testing::ExitedWithCode(1), "Animator.cpp");

    auto rotation = RotationAnimator();
    // A plain AnimableObject is not a Graphic, so applying Graphic's Rotation to it is fatal.
    EXPECT_EXIT(rotation->Apply(&plain, 0), testing::ExitedWithCode(1),
        "Cannot animate Rotation@Zobrel::Graphic of Zobrel::AnimableObject");
    EXPECT_EXIT(rotation->Capture(&plain, 0), testing::ExitedWithCode(1), "Cannot animate Rotation");

    TypedAnimator<float> wrongType;
    // The property's value type must match the animator's type, so a Vector2 property cannot bind
    // to a float animator.
    EXPECT_EXIT(wrongType.ResolveProperty("Position@Zobrel::Graphic"), testing::ExitedWithCode(1),
        "Property Position@Zobrel::Graphic cannot be animated by Zobrel::TypedAnimator<float>");
    TypedAnimator<Vector2> other;
    EXPECT_EXIT(other.Assign(*rotation), testing::ExitedWithCode(1),
        "Cannot assign Zobrel::TypedAnimator<float> to Zobrel::TypedAnimator<Zobrel::Vector2>");
    // Key indices are checked, and index 0 of an empty sequence is out of bounds.
    EXPECT_EXIT(rotation->GetFrameNumber(0), testing::ExitedWithCode(1), "Index out of bounds");
}

TEST_F(AnimatorTest, KeyHooksRunOnlyOnAKeyFrame)
{
    TypedAnimator<std::string> trigger;
    trigger.ResolveProperty("Trigger@Zobrel::Graphic");
    trigger.GetKeySequence().SetKey(3, "", 0);
    trigger.GetKeySequence().SetKey(12, "Loop", 0);
    Graphic graphic;

    // Frame 5 has no key, so the hook does not run.
    trigger.FireKeyHook(&graphic, 5);
    EXPECT_TRUE(TriggerHookCalls().empty());
    trigger.FireKeyHook(&graphic, 12);
    ASSERT_EQ(TriggerHookCalls().size(), 1u);
    EXPECT_EQ(TriggerHookCalls()[0].target, &graphic);
    EXPECT_EQ(TriggerHookCalls()[0].animator, &trigger);
    // The hook receives the key's index in the sequence (1), not its frame number (12).
    EXPECT_EQ(TriggerHookCalls()[0].keyIndex, 1);

    auto rotation = RotationAnimator(); // no hook: nothing runs
    rotation->GetKeySequence().SetKey(12, 1.0f, 0);
    rotation->FireKeyHook(&graphic, 12);
    // Rotation was registered with no hook, so a key at frame 12 adds no call.
    EXPECT_EQ(TriggerHookCalls().size(), 1u);
}

TEST_F(AnimatorTest, TheRegistryBindsAnimatableProperties)
{
    AnimatorRegistry& registry = AnimatorRegistry::GetInstance();
    const PropertyInfo* position = PropertyOf("Zobrel::Graphic", "Position");
    // Find returns null when a property has no binding, while Get treats a missing binding as
    // fatal, as a later test shows.
    const AnimatorBinding* binding = registry.Find(position);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->animatorClass, TypedAnimator<Vector2>::GetClassInfo());
    EXPECT_EQ(binding->ownerClass, Graphic::GetClassInfo());
    EXPECT_EQ(binding->property, position);
    EXPECT_EQ(binding->hook, nullptr);
    // Get returns the same binding object that Find returned.
    EXPECT_EQ(&registry.Get(position), binding);

    EXPECT_EQ(registry.Find(PropertyOf("Zobrel::Graphic", "Name")), nullptr);
    // The obsolete property is fetched with GetObsoleteProperty; it still has a binding, and that
    // binding has no hook.
    const PropertyInfo* obsolete = Graphic::GetClassInfo()->GetObsoleteProperty("RandMotionRadius", false);
    ASSERT_NE(registry.Find(obsolete), nullptr);
    EXPECT_EQ(registry.Find(obsolete)->hook, nullptr);
    EXPECT_NE(registry.Find(PropertyOf("Zobrel::Graphic", "Trigger"))->hook, nullptr);
}

TEST_F(AnimatorTest, RegisteringAPropertyAgainUpdatesItsBindingInPlace)
{
    const PropertyInfo* texturePath = PropertyOf("Zobrel::Image", "TexturePath");
    TypedAnimator<std::string> animator;
    animator.SetBinding(texturePath);
    const AnimatorBinding* before = animator.GetBinding();
    const auto hook = [](AnimableObject*, Animator*, int) {};

    AnimatorRegistry& registry = AnimatorRegistry::GetInstance();
    const size_t count = registry.GetBindingCount();
    // Registering a property again keeps the binding count and the binding's address, and changes
    // the hook in place, so an animator already bound to it sees the new hook.
    registry.Register(texturePath, TypedAnimator<std::string>::GetClassInfo(), hook);
    EXPECT_EQ(registry.GetBindingCount(), count);
    EXPECT_EQ(registry.Find(texturePath), before);
    // The unary plus turns the captureless lambda into a function pointer, so it can be compared
    // with the stored hook.
    EXPECT_EQ(animator.GetBinding()->hook, +hook);
    // Restores the null hook that TexturePath was first registered with, so later tests find its
    // binding as before.
    registry.Register(texturePath, TypedAnimator<std::string>::GetClassInfo(), nullptr);
}

TEST_F(AnimatorDeathTest, GettingAMissingBindingIsFatal)
{
    EXPECT_EXIT(AnimatorRegistry::GetInstance().Get(PropertyOf("Zobrel::Graphic", "Name")),
        testing::ExitedWithCode(1), "Object not found");
}

TEST_F(AnimatorTest, AnAnimatorArchivesItsPropertyAndKeys)
{
    TypedAnimator<float> animator;
    animator.ResolveProperty("Rotation@Zobrel::Graphic");
    animator.GetKeySequence().SetKey(0, 1.0f, 0);
    animator.GetKeySequence().SetKey(10, 0.5f, 0);
    animator.GetKeySequence().SetKey(20, 0.0f, 1);

    // The text form is the quoted class name followed by Property, Frames, Attributes and Keys in
    // that order, with floats written to five decimals.
    EXPECT_EQ(WriteArchive(ArchiveForm::Text, [&](OArchive& archive) { animator.Write(archive); }),
        "\"Zobrel::TypedAnimator<float>\" {\n"
        "\tProperty \"Rotation@Zobrel::Graphic\"\n"
        "\tFrames [ 0 10 20 ]\n"
        "\tAttributes [ 0 0 1 ]\n"
        "\tKeys [ 1.00000 0.50000 0.00000 ]\n"
        "}\n");

    for (ArchiveForm form : { ArchiveForm::Text, ArchiveForm::Binary }) {
        SCOPED_TRACE(ToString(form));
        const std::string bytes = WriteArchive(form, [&](OArchive& archive) { animator.Write(archive); });
        std::unique_ptr<Object> object;
        // ReadObjectFromArchive creates the object from its archived class name; the unique_ptr
        // owns the result.
        ReadArchive(form, bytes, [&](IArchive& archive) { object.reset(ReadObjectFromArchive(archive)); });
        auto* read = dynamic_cast<TypedAnimator<float>*>(object.get());
        ASSERT_NE(read, nullptr);
        // Reading resolves the stored path back to the same registry binding, so the two pointers
        // are equal.
        EXPECT_EQ(read->GetBinding(), animator.GetBinding());
        ASSERT_EQ(read->GetKeyCount(), 3u);
        EXPECT_EQ(read->GetKeyValue(1), 0.5f);
        EXPECT_EQ(read->GetAttributes(2), 1u);
    }
}

TEST_F(AnimatorDeathTest, AnAnimatorBodyBeginsWithItsProperty)
{
    // The class name is read, but a body that opens with Frames instead of Property is fatal.
    const std::string text = "'Zobrel::TypedAnimator<float>' { Frames [ ] Attributes [ ] Keys [ ] }";
    EXPECT_EXIT(ReadArchive(ArchiveForm::Text, text, [](IArchive& archive) { delete ReadObjectFromArchive(archive); }),
        testing::ExitedWithCode(1), "Unexpected field name: Frames");
}
