/*
 * Checks the actor classes against the class registry once every registration function has run. It
 * confirms that each expected class name is found and that each class lists its properties in
 * registration order, with the animatable ones marked. It also confirms that each class's metadata
 * text matches exactly. Two tests write through the typed property interface on live Bone and
 * TurnablePage objects to pin how particular setters store values. PropertyRows joins the
 * registry's property list with AnimatorRegistry lookups, and each test calls RegisterAll first so
 * both registries are filled before anything is looked up.
 */
#include "tests/Common/Objects/EngineClassTable.h"

#include "Common/Actors/ActorClasses.h"
#include "Common/Actors/Button.h"
#include "Common/Actors/Edit.h"
#include "Common/Actors/FolderBegin.h"
#include "Common/Actors/FolderEnd.h"
#include "Common/Actors/Image.h"
#include "Common/Actors/NineGrid.h"
#include "Common/Actors/DistortionMesh.h"
#include "Common/Actors/Gear.h"
#include "Common/Actors/MeshPoint.h"
#include "Common/Actors/PointObject.h"
#include "Common/Actors/Spline.h"
#include "Common/Actors/SplinePoint.h"
#include "Common/Actors/Slider.h"
#include "Common/Actors/Sticker.h"
#include "Common/Actors/Text.h"
#include "Common/Actors/TextPresenter.h"
#include "Common/Actors/Visual.h"

#include "Common/Actors/Bone.h"
#include "Common/Actors/MaskedEffect.h"
#include "Common/Actors/TurnablePage.h"
#include "Common/Animation/AnimationClasses.h"
#include "Common/Animation/AnimatorRegistry.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Objects/PropertyInfo.h"
#include "Common/Objects/TypedPropertyInfo.h"
#include "Common/Scene/SceneClasses.h"

using namespace Zobrel;

namespace {

// Runs the object, animation, scene and actor registrations in this order. Every test calls it
// within one process, so the registration functions must tolerate being run again.
void RegisterAll()
{
    RegisterObjectClasses();
    RegisterAnimationClasses();
    RegisterSceneClasses();
    RegisterActorClasses();
}

// "Name" for a plain property, "Name*" for an animatable one, in
// registration order.
std::vector<std::string> PropertyRows(const ClassInfo* info)
{
    std::vector<PropertyInfo*> properties;
    info->GetProperties(properties, false);
    std::vector<std::string> rows;
    for (const PropertyInfo* property : properties)
        rows.push_back(property->GetName() + (AnimatorRegistry::GetInstance().Find(property) ? "*" : ""));
    return rows;
}

TEST(ActorClasses, RegisteredAsTheClassTableSays)
{
    RegisterAll();
    // Each class is searched by its full Zobrel-qualified name. Streaming the name into the
    // expectation shows which lookup failed.
    for (const char* name : { "Zobrel::Image", "Zobrel::NineGrid", "Zobrel::Text", "Zobrel::TextPresenter",
             "Zobrel::Sticker", "Zobrel::FolderBegin", "Zobrel::FolderEnd", "Zobrel::Visual",
             "Zobrel::SkinnedControl", "Zobrel::Button", "Zobrel::Edit", "Zobrel::Slider", "Zobrel::PointObject",
             "Zobrel::Spline", "Zobrel::SplinePoint", "Zobrel::Gear", "Zobrel::MeshPoint",
             "Zobrel::DistortionMesh", "Zobrel::Bone", "Zobrel::MaskedEffect", "Zobrel::TurnablePage" })
        EXPECT_NE(ClassRegistry::GetInstance().FindClass(name), nullptr) << name;
    // After the individual lookups, the shared ObjectsTest check compares the registry with its
    // class table.
    ObjectsTest::ExpectRegisteredClassesInTable();
}

TEST(ActorClasses, PropertyRowsInOrderWithTheirAnimatableFlags)
{
    RegisterAll();
    using Rows = std::vector<std::string>;
    // These comparisons depend on order, so moving a property registration changes the rows even
    // when the set of names stays the same.
    EXPECT_EQ(PropertyRows(Image::GetClassInfo()), (Rows { "TexturePath*", "TexCoordForMins*", "TexCoordForMaxs*" }));
    EXPECT_EQ(PropertyRows(NineGrid::GetClassInfo()),
        (Rows { "TexturePath*", "LeftOffset*", "TopOffset*", "RightOffset*", "BottomOffset*" }));
    // Text and TextPresenter register the same font and layout properties in different orders.
    // Only TextPresenter gives FontName an animator.
    EXPECT_EQ(PropertyRows(Text::GetClassInfo()),
        (Rows { "FontName", "FontSize*", "LineIndent*", "Text*", "TextColor*", "ShadowColor*", "HAlign*",
            "VAlign*" }));
    EXPECT_EQ(PropertyRows(TextPresenter::GetClassInfo()),
        (Rows { "FontName*", "TextColor*", "ShadowColor*", "FontSize*", "HAlign*", "VAlign*", "LineIndent*" }));
    // Sticker, FolderBegin, Visual and SkinnedControl register only plain properties, so none of
    // their rows carry a star.
    EXPECT_EQ(PropertyRows(Sticker::GetClassInfo()), (Rows { "Text" }));
    EXPECT_EQ(PropertyRows(FolderBegin::GetClassInfo()), (Rows { "Expanded" }));
    // FolderEnd, like Spline below, registers no properties, so its row list is empty.
    EXPECT_TRUE(PropertyRows(FolderEnd::GetClassInfo()).empty());
    EXPECT_EQ(PropertyRows(Visual::GetClassInfo()), (Rows { "ControlClass" }));
    EXPECT_EQ(PropertyRows(SkinnedControl::GetClassInfo()), (Rows { "VisualName", "SuppressSkin" }));
    EXPECT_EQ(PropertyRows(Button::GetClassInfo()), (Rows { "Text*" }));
    // Edit marks only Text as animatable; its length, mode and caret settings are plain.
    EXPECT_EQ(PropertyRows(Edit::GetClassInfo()), (Rows { "Text*", "MaxLength", "ExclusiveMode", "CaretChar" }));
    EXPECT_EQ(PropertyRows(Slider::GetClassInfo()), (Rows { "RangeMin*", "RangeMax*", "Value*", "Step*" }));
    // On PointObject, SkinningWeights is the one property without an animator.
    EXPECT_EQ(PropertyRows(PointObject::GetClassInfo()), (Rows { "Position*", "Anchor*", "SkinningWeights" }));
    EXPECT_TRUE(PropertyRows(Spline::GetClassInfo()).empty());
    EXPECT_EQ(PropertyRows(SplinePoint::GetClassInfo()), (Rows { "Straight*", "TangentAngle*", "TangentWeight*" }));
    EXPECT_EQ(PropertyRows(Gear::GetClassInfo()), (Rows { "WidgetName*", "SplineName*", "SplineOffset*" }));
    EXPECT_EQ(PropertyRows(MeshPoint::GetClassInfo()), (Rows { "Color*", "UV*" }));
    EXPECT_EQ(PropertyRows(DistortionMesh::GetClassInfo()), (Rows { "TexturePath*", "NumRows", "NumCols" }));

    // Only the first three Bone properties are animatable; the stopper, index, skinning and
    // reference values after them are plain.
    EXPECT_EQ(PropertyRows(Bone::GetClassInfo()),
        (Rows { "Position*", "Rotation*", "Length*", "IKStopper", "Index", "BaseIndex", "EffectiveRadius",
            "FadeoutZone", "RefPosition", "RefRotation", "RefLength" }));
    EXPECT_EQ(PropertyRows(MaskedEffect::GetClassInfo()), (Rows { "Enabled", "BlendMode*" }));
    // TurnablePage mixes both kinds: Quality and ConeOrientation have no animator, while the cone
    // and shadow values do.
    EXPECT_EQ(PropertyRows(TurnablePage::GetClassInfo()),
        (Rows { "BackTexturePath*", "Quality", "ConeOrientation", "ConeRotation*", "ConeAngle*", "ConeHeight*",
            "ShadowOffset*", "ShadowDepth*", "ShadowColor*" }));
}

// Obsolete properties are reached through GetObsoleteProperty and do not show up in the Bone rows
// above. Each still has an animator, but after writing 5 to a Bone a read still gives 0.
TEST(ActorClasses, RetiredBonePropertiesKeepTheirAnimatorsButNoValue)
{
    RegisterAll();
    // A default-constructed Bone is enough; the obsolete setter and getter are called on it
    // directly.
    Bone bone;
    for (const char* name : { "SkinningScale", "SkinningFalloff" }) {
        // SCOPED_TRACE tags every failure in this iteration with the property name.
        SCOPED_TRACE(name);
        // dynamic_cast yields null if the property is not typed as float. ASSERT_NE then ends the
        // whole test, not just this iteration.
        auto* property = dynamic_cast<const TypedPropertyInfo<float>*>(
            Bone::GetClassInfo()->GetObsoleteProperty(name, false));
        ASSERT_NE(property, nullptr);
        EXPECT_NE(AnimatorRegistry::GetInstance().Find(property), nullptr);
        property->SetValue(&bone, 5.0f);
        EXPECT_EQ(property->GetValue(&bone), 0.0f);
    }
}

TEST(ActorClasses, PageAngleAndQualityReadBackAsWritten)
{
    RegisterAll();
    TurnablePage page;
    const ClassInfo* info = TurnablePage::GetClassInfo();
    auto* angle = dynamic_cast<const TypedPropertyInfo<float>*>(info->GetProperty("ConeAngle", false));
    auto* quality = dynamic_cast<const TypedPropertyInfo<int>*>(info->GetProperty("Quality", false));
    // Both casts must succeed before any value is written; a property of another type ends the
    // test here.
    ASSERT_TRUE(angle && quality);
    angle->SetValue(&page, 45.0f);
    // The angle is compared within 1e-4 rather than exactly, so float rounding between setter and
    // getter does not fail it.
    EXPECT_NEAR(angle->GetValue(&page), 45.0f, 1e-4f);
    quality->SetValue(&page, 20);
    // A write of 20 reads back as 15, so this row pins that the setter does not keep a quality
    // that high.
    EXPECT_EQ(quality->GetValue(&page), 15);
}

// Each expected string is compared byte for byte, including tabs, quotes and spacing. Reformatting
// the metadata therefore breaks the test even when its meaning is unchanged, and so does changing
// any Group or Step value it contains.
TEST(ActorClasses, MetadataTextsByteForByte)
{
    RegisterAll();
    // Pairs a class with the exact text its GetMetadata must return.
    struct Case {
        const ClassInfo* info;
        // Metadata lists properties in its own order, which need not match registration. Text puts
        // LineIndent last and SplinePoint puts Straight last, unlike their rows above. FolderEnd
        // and Visual expect an empty string, Visual despite registering ControlClass. Spline
        // expects a class header with no Properties block.
        const char* text;
    } cases[] = {
        { Image::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::Image'\tProperties [\t\t'Metadata::PathProperty' { Name "
            "'TexturePath' Wildcard 'Image files (*.png, *.dds)|*.*;*.png,*.dds' }\t\t'Metadata::Vector2Property' "
            "{ Name 'TexCoordForMins' Step [ 0.001 0.001 ] }\t\t'Metadata::Vector2Property' { Name "
            "'TexCoordForMaxs' Step [ 0.001 0.001 ] }\t]}" },
        { NineGrid::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::NineGrid'\tProperties [\t\t'Metadata::PathProperty' { Name "
            "'TexturePath' Wildcard 'Image files (*.png, *.dds)|*.*;*.png;*.dds' }\t\t'Metadata::FloatProperty' "
            "{ Name 'LeftOffset' Step 0.001 }\t\t'Metadata::FloatProperty' { Name 'TopOffset' Step 0.001 }"
            "\t\t'Metadata::FloatProperty' { Name 'RightOffset' Step 0.001 }\t\t'Metadata::FloatProperty' { Name "
            "'BottomOffset' Step 0.001 }\t]}" },
        { Text::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::Text'\tProperties [\t\t'Metadata::FontProperty' { Name 'FontName' "
            "}\t\t'Metadata::FloatProperty' { Name 'FontSize' }\t\t'Metadata::StringProperty' { Name 'Text' "
            "IsMultiline true Localizable true }\t\t'Metadata::ColorProperty' { Name 'TextColor' }"
            "\t\t'Metadata::ColorProperty' { Name 'ShadowColor' }\t\t'Metadata::EnumProperty' { Name 'HAlign' "
            "Values 'Left,Center,Right' }\t\t'Metadata::EnumProperty' { Name 'VAlign' Values 'Top,Center,Bottom' }"
            "\t\t'Metadata::FloatProperty' { Name 'LineIndent' }\t]}" },
        { TextPresenter::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::TextPresenter'\tProperties [\t\t'Metadata::ColorProperty' { Name "
            "'TextColor' }\t\t'Metadata::ColorProperty' { Name 'ShadowColor' }\t\t'Metadata::FloatProperty' { "
            "Name 'FontSize' }\t\t'Metadata::StringProperty' { Name 'FontName' }\t\t'Metadata::EnumProperty' { "
            "Name 'HAlign' Values 'Left,Center,Right' }\t\t'Metadata::EnumProperty' { Name 'VAlign' Values "
            "'Top,Center,Bottom' }\t\t'Metadata::FloatProperty' { Name 'LineIndent' }\t]}" },
        { Sticker::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::Sticker'\tProperties [\t\t'Metadata::StringProperty' { Name "
            "'Text' IsMultiline true Localizable true }\t]}" },
        { FolderBegin::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::FolderBegin'\tProperties [\t\t'Metadata::BoolProperty' { Name "
            "'Expanded' }\t]}" },
        { FolderEnd::GetClassInfo(), "" },
        { Visual::GetClassInfo(), "" },
        { Slider::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::Slider'\tProperties [\t\t'Metadata::FloatProperty' { Name "
            "'RangeMin' }\t\t'Metadata::FloatProperty' { Name 'RangeMax' }\t\t'Metadata::FloatProperty' { Name "
            "'Value' }\t\t'Metadata::FloatProperty' { Name 'Step' }\t]}" },
        { SkinnedControl::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::SkinnedControl'\tProperties [\t\t'Metadata::StringProperty' { Name "
            "'VisualName' }\t\t'Metadata::BoolProperty' { Name 'SuppressSkin' }\t]}" },
        { Button::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::Button'\tProperties [\t\t'Metadata::StringProperty' { Name "
            "'Text' Localizable true }\t]}" },
        { Edit::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::Edit'\tProperties [\t\t'Metadata::StringProperty' { Name 'Text' "
            "}\t\t'Metadata::IntProperty' { Name 'MaxLength' }\t\t'Metadata::BoolProperty' { Name "
            "'ExclusiveMode' }\t\t'Metadata::StringProperty' { Name 'CaretChar' }\t]}" },
        { PointObject::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::PointObject'\tProperties [\t\t'Metadata::Vector2Property' { Name "
            "'Position' Group 5 }\t\t'Metadata::Vector2Property' { Name 'Anchor' Group 6 Step [ 0.5 0.5 ] }"
            "\t\t'Metadata::SkinningWeightsProperty' { Name 'SkinningWeights' }\t]}" },
        { Spline::GetClassInfo(), "'Metadata::Class' {\tName 'Zobrel::Spline'}" },
        { SplinePoint::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::SplinePoint'\tProperties [\t\t'Metadata::FloatProperty' { Name "
            "'TangentAngle' Step 10 }\t\t'Metadata::FloatProperty' { Name 'TangentWeight' Step 0.5 }"
            "\t\t'Metadata::BoolProperty' { Name 'Straight' }\t]}" },
        { Gear::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::Gear'\tProperties [\t\t'Metadata::StringProperty' { Name "
            "'WidgetName' }\t\t'Metadata::StringProperty' { Name 'SplineName' }\t\t'Metadata::FloatProperty' "
            "{ Name 'SplineOffset' Step 0.001 }\t]}" },
        { MeshPoint::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::MeshPoint'\tProperties [\t\t'Metadata::ColorProperty' { Name "
            "'Color' }\t\t'Metadata::Vector2Property' { Name 'UV' Step [0.1 0.1] }\t]}" },
        { DistortionMesh::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::DistortionMesh'\tProperties [\t\t'Metadata::PathProperty' { "
            "Name 'TexturePath' Wildcard 'Image files (*.png, *.dds)|*.*;*.png;*.dds' }\t\t"
            "'Metadata::IntProperty' { Name 'NumRows' }\t\t'Metadata::IntProperty' { Name 'NumCols' }\t]}" },
        { Bone::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::Bone'\tProperties [\t\t'Metadata::Vector2Property' { Name "
            "'Position' }\t\t'Metadata::FloatProperty' { Name 'Rotation' Group 1 Step 1 }"
            "\t\t'Metadata::FloatProperty' { Name 'Length' Group 2 Step 1 }\t\t'Metadata::BoolProperty' { Name "
            "'IKStopper' }\t\t'Metadata::IntProperty' { Name 'Index' }\t\t'Metadata::IntProperty' { Name "
            "'BaseIndex' }\t\t'Metadata::FloatProperty' { Name 'EffectiveRadius' Step 1 }"
            "\t\t'Metadata::FloatProperty' { Name 'FadeoutZone' Step 1 }\t\t'Metadata::Vector2Property' { Name "
            "'RefPosition' }\t\t'Metadata::FloatProperty' { Name 'RefRotation' }\t\t'Metadata::FloatProperty' { "
            "Name 'RefLength' }\t]}" },
        { MaskedEffect::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::MaskedEffect'\tProperties [\t\t'Metadata::BoolProperty' { Name "
            "'Enabled' }\t\t'Metadata::EnumProperty' { Name 'BlendMode' Group 10 Values "
            "'Default,Alpha,Add,Burn,Overlay,Modulate,Modulate2X,Silhouette' }\t]}" },
        { TurnablePage::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::TurnablePage'\tProperties [\t\t'Metadata::PathProperty' { Name "
            "'BackTexturePath' Wildcard 'Image files (*.png, *.dds)|*.*;*.png;*.dds' }\t\t'Metadata::IntProperty' "
            "{ Name 'Quality' }\t\t'Metadata::EnumProperty' { Name 'ConeOrientation' Group 10 Values "
            "'Top-Left,Top-Right,Bottom-Right,Bottom-Left' }\t\t'Metadata::FloatProperty' { Name 'ConeRotation' "
            "Step 1 }\t\t'Metadata::FloatProperty' { Name 'ConeAngle' Step 1 }\t\t'Metadata::FloatProperty' { "
            "Name 'ConeHeight' Step 1 }\t\t'Metadata::Vector2Property' { Name 'ShadowOffset' Step [ 1 1 ] }"
            "\t\t'Metadata::FloatProperty' { Name 'ShadowDepth' Step 0.01 }\t\t'Metadata::ColorProperty' { Name "
            "'ShadowColor' }\t]}" },
    };
    // The class name is streamed with each mismatch so a failing case can be told apart from the
    // other entries.
    for (const Case& c : cases)
        EXPECT_EQ(c.info->GetMetadata(), c.text) << c.info->GetClassName();
}

} // namespace
