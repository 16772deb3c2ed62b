/*
 * Checks the reflection data for the scene classes: which classes the registry knows, each class's
 * own and obsolete property names in order, the child collections of Actor, which properties have
 * an animator binding and which binding carries a hook, and the exact metadata text. Each test
 * first calls RegisterClassesForTests, since these tests use no shared fixture.
 */
#include "tests/Common/Objects/EngineClassTable.h"
#include "tests/Common/Scene/SceneFixtures.h"

#include "Common/Animation/AnimatorRegistry.h"
#include "Common/Objects/ClassRegistry.h"
#include "Common/Objects/CollectionInfo.h"
#include "Common/Objects/PropertyInfo.h"
#include "Common/Scene/RootScene.h"

using namespace Zobrel;
using namespace SceneTest;

namespace {

// The false argument lists only the class's own properties, as the expectations show: Graphic's
// list does not include Actor's Name.
std::vector<std::string> PropertyNames(const ClassInfo* info, bool obsolete = false)
{
    std::vector<PropertyInfo*> properties;
    if (obsolete)
        info->GetObsoleteProperties(properties, false);
    else
        info->GetProperties(properties, false);
    std::vector<std::string> names;
    for (const PropertyInfo* property : properties)
        names.push_back(property->GetName());
    return names;
}

TEST(SceneClasses, RegisteredAsTheClassTableSays)
{
    RegisterClassesForTests();
    for (const char* name : { "Zobrel::Actor", "Zobrel::Marker", "Zobrel::Graphic", "Zobrel::Control",
             "Zobrel::Scene", "Zobrel::RootScene" })
        EXPECT_NE(ClassRegistry::GetInstance().FindClass(name), nullptr) << name;
    // Also checks the registered classes against the shared class table used by the object tests.
    ObjectsTest::ExpectRegisteredClassesInTable();
}

TEST(SceneClasses, PropertiesInRegistrationOrder)
{
    RegisterClassesForTests();
    using Names = std::vector<std::string>;
    EXPECT_EQ(PropertyNames(Actor::GetClassInfo()),
        (Names { "Name", "RuntimeClass", "Source", "Attributes", "Trigger", "Tag", "Localizable" }));
    EXPECT_EQ(PropertyNames(Marker::GetClassInfo()),
        (Names { "Name", "Frame", "EaseInterpolation", "Command", "OtherMarkerName", "EaseParameters" }));
    EXPECT_EQ(PropertyNames(Graphic::GetClassInfo()),
        (Names { "Visible", "Rotation", "Position", "Scale", "Pivot", "Size", "Color", "BlendMode", "Anchors",
            "HitTestMethod", "SkinningWeights" }));
    // Obsolete properties are listed apart from the current ones.
    EXPECT_EQ(PropertyNames(Graphic::GetClassInfo(), true), (Names { "Layer" }));
    EXPECT_EQ(PropertyNames(Control::GetClassInfo()), (Names { "Transparent", "Enabled", "DefaultFocus", "Modal" }));
    EXPECT_EQ(PropertyNames(Scene::GetClassInfo()), (Names { "RenderTarget" }));
    EXPECT_EQ(PropertyNames(Scene::GetClassInfo(), true), (Names { "VisualName", "SuppressSkin" }));
    EXPECT_TRUE(PropertyNames(RootScene::GetClassInfo()).empty());

    std::vector<CollectionInfo*> collections;
    Actor::GetClassInfo()->GetCollections(collections, true);
    // Actor has three child collections, in this order.
    ASSERT_EQ(collections.size(), 3u);
    EXPECT_EQ(collections[0]->GetName(), "Animators");
    EXPECT_EQ(collections[1]->GetName(), "Actors");
    EXPECT_EQ(collections[2]->GetName(), "Markers");
}

TEST(SceneClasses, AnimatablePropertiesAndTheTriggerHook)
{
    RegisterClassesForTests();
    const AnimatorRegistry& registry = AnimatorRegistry::GetInstance();
    // A null binding means the registry holds no animator for that property.
    auto binding = [&](const ClassInfo* info, const char* name) {
        return registry.Find(info->GetProperty(name, false));
    };
    ASSERT_NE(binding(Actor::GetClassInfo(), "Trigger"), nullptr);
    // Trigger's binding alone carries a hook, Actor::OnTriggerKey; the animatable Graphic
    // properties have none.
    EXPECT_EQ(binding(Actor::GetClassInfo(), "Trigger")->hook, &Actor::OnTriggerKey);
    for (const char* name : { "Visible", "Rotation", "Position", "Scale", "Pivot", "Size", "Color", "BlendMode" }) {
        ASSERT_NE(binding(Graphic::GetClassInfo(), name), nullptr) << name;
        EXPECT_EQ(binding(Graphic::GetClassInfo(), name)->hook, nullptr) << name;
    }
    // Anchors, hit-test method and skinning weights cannot be animated.
    for (const char* name : { "Anchors", "HitTestMethod", "SkinningWeights" })
        EXPECT_EQ(binding(Graphic::GetClassInfo(), name), nullptr) << name;
    EXPECT_NE(binding(Control::GetClassInfo(), "Transparent"), nullptr);
    EXPECT_NE(binding(Control::GetClassInfo(), "Enabled"), nullptr);
    EXPECT_EQ(binding(Control::GetClassInfo(), "Modal"), nullptr);
    EXPECT_EQ(binding(Scene::GetClassInfo(), "RenderTarget"), nullptr);
}

TEST(SceneClasses, MetadataTextsByteForByte)
{
    RegisterClassesForTests();
    // The texts must match exactly, tabs included. They follow their own rules: Attributes is a
    // property of Actor but has no entry here, and Anchors comes before Color here though it
    // follows BlendMode in the property list.
    EXPECT_EQ(Actor::GetClassInfo()->GetMetadata(),
        "'Metadata::Class' {\tName 'Zobrel::Actor'\tProperties ["
        "\t\t'Metadata::StringProperty' { Name 'Name' }"
        "\t\t'Metadata::StringProperty' { Name 'RuntimeClass' }"
        "\t\t'Metadata::PathProperty' { Name 'Source' Wildcard 'Scene files (*.scene)|*.scene' }"
        "\t\t'Metadata::StringProperty' { Name 'Trigger' Group 1 }"
        "\t\t'Metadata::StringProperty' { Name 'Tag' }"
        "\t\t'Metadata::BoolProperty' { Name 'Localizable' }"
        "\t]}");
    EXPECT_EQ(Graphic::GetClassInfo()->GetMetadata(),
        "'Metadata::Class' {\tName 'Zobrel::Graphic'\tProperties ["
        "\t\t'Metadata::BoolProperty' { Name 'Visible' Group 2 }"
        "\t\t'Metadata::FloatProperty' { Name 'Rotation' Group 3 Step 1 }"
        "\t\t'Metadata::Vector2Property' { Name 'Position' Group 4 }"
        "\t\t'Metadata::Vector2Property' { Name 'Scale' Group 5 Step [ 0.01 0.01 ] }"
        "\t\t'Metadata::Vector2Property' { Name 'Pivot' Group 6 Step [ 0.01 0.01 ] }"
        "\t\t'Metadata::Vector2Property' { Name 'Size' Group 7 }"
        "\t\t'Metadata::BitMaskProperty' { Name 'Anchors' BitNames 'Left,Right,Top,Bottom,CenterH,CenterV' }"
        "\t\t'Metadata::ColorProperty' { Name 'Color' Group 9 }"
        "\t\t'Metadata::EnumProperty' { Name 'BlendMode' Group 10 Values "
        "'Default,Alpha,Add,Burn,Overlay,Modulate,Modulate2X,Silhouette,Opaque' }"
        "\t\t'Metadata::EnumProperty' { Name 'HitTestMethod' Values 'Bounding Rect,Contents,Skip' }"
        "\t\t'Metadata::SkinningWeightsProperty' { Name 'SkinningWeights' }"
        "\t]}");
    EXPECT_EQ(Control::GetClassInfo()->GetMetadata(),
        "'Metadata::Class' {\tName 'Zobrel::Control'\tProperties ["
        "\t\t'Metadata::BoolProperty' { Name 'Transparent' }"
        "\t\t'Metadata::BoolProperty' { Name 'Enabled' }"
        "\t\t'Metadata::BoolProperty' { Name 'DefaultFocus' }"
        "\t\t'Metadata::BoolProperty' { Name 'Modal' }"
        "\t]}");
    EXPECT_EQ(Scene::GetClassInfo()->GetMetadata(),
        "'Metadata::Class' {\tName 'Zobrel::Scene'\tProperties ["
        "\t\t'Metadata::EnumProperty' { Name 'RenderTarget' Values "
        "'None,A (256x256),B (256x256),C (512x512),D (1024x1024)' }"
        "\t]}");
    // Marker and RootScene produce empty metadata text.
    EXPECT_EQ(Marker::GetClassInfo()->GetMetadata(), "");
    EXPECT_EQ(RootScene::GetClassInfo()->GetMetadata(), "");
}

} // namespace
