#include "tests/Common/Actors/ClassRows.h"
#include "tests/Common/Objects/EngineClassTable.h"

#include "Common/Actors/ActorClasses.h"
#include "Common/Actors/Button.h"
#include "Common/Actors/Edit.h"
#include "Common/Actors/FolderBegin.h"
#include "Common/Actors/FolderEnd.h"
#include "Common/Actors/Image.h"
#include "Common/Actors/NineGrid.h"
#include "Common/Actors/PointObject.h"
#include "Common/Actors/Slider.h"
#include "Common/Actors/Sticker.h"
#include "Common/Actors/Text.h"
#include "Common/Actors/TextPresenter.h"
#include "Common/Actors/Visual.h"
#include "Common/Animation/AnimationClasses.h"
#include "Common/Animation/AnimatorRegistry.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Objects/PropertyInfo.h"
#include "Common/Scene/SceneClasses.h"

using namespace Zobrel;

namespace {

using ActorsTest::PropertyRows;
using ActorsTest::RegisterAll;

TEST(ActorClasses, RegisteredAsTheClassTableSays)
{
    RegisterAll();
    for (const char* name : { "Zobrel::Image", "Zobrel::NineGrid", "Zobrel::Text", "Zobrel::TextPresenter",
             "Zobrel::Sticker", "Zobrel::FolderBegin", "Zobrel::FolderEnd", "Zobrel::Visual",
             "Zobrel::SkinnedControl", "Zobrel::Button", "Zobrel::Edit", "Zobrel::Slider", "Zobrel::PointObject" })
        EXPECT_NE(ClassRegistry::GetInstance().FindClass(name), nullptr) << name;
    ObjectsTest::ExpectRegisteredClassesInTable();
}

TEST(ActorClasses, PropertyRowsInOrderWithTheirAnimatableFlags)
{
    RegisterAll();
    using Rows = std::vector<std::string>;
    EXPECT_EQ(PropertyRows(Image::GetClassInfo()), (Rows { "TexturePath*", "TexCoordForMins*", "TexCoordForMaxs*" }));
    EXPECT_EQ(PropertyRows(NineGrid::GetClassInfo()),
        (Rows { "TexturePath*", "LeftOffset*", "TopOffset*", "RightOffset*", "BottomOffset*" }));
    EXPECT_EQ(PropertyRows(Text::GetClassInfo()),
        (Rows { "FontName", "FontSize*", "LineIndent*", "Text*", "TextColor*", "ShadowColor*", "HAlign*",
            "VAlign*" }));
    EXPECT_EQ(PropertyRows(TextPresenter::GetClassInfo()),
        (Rows { "FontName*", "TextColor*", "ShadowColor*", "FontSize*", "HAlign*", "VAlign*", "LineIndent*" }));
    EXPECT_EQ(PropertyRows(Sticker::GetClassInfo()), (Rows { "Text" }));
    EXPECT_EQ(PropertyRows(FolderBegin::GetClassInfo()), (Rows { "Expanded" }));
    EXPECT_TRUE(PropertyRows(FolderEnd::GetClassInfo()).empty());
    EXPECT_EQ(PropertyRows(Visual::GetClassInfo()), (Rows { "ControlClass" }));
    EXPECT_EQ(PropertyRows(SkinnedControl::GetClassInfo()), (Rows { "VisualName", "SuppressSkin" }));
    EXPECT_EQ(PropertyRows(Button::GetClassInfo()), (Rows { "Text*" }));
    EXPECT_EQ(PropertyRows(Edit::GetClassInfo()), (Rows { "Text*", "MaxLength", "ExclusiveMode", "CaretChar" }));
    EXPECT_EQ(PropertyRows(Slider::GetClassInfo()), (Rows { "RangeMin*", "RangeMax*", "Value*", "Step*" }));
    EXPECT_EQ(PropertyRows(PointObject::GetClassInfo()), (Rows { "Position*", "Anchor*", "SkinningWeights" }));
}

TEST(ActorClasses, MetadataTextsByteForByte)
{
    RegisterAll();
    struct Case {
        const ClassInfo* info;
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.info->GetMetadata(), c.text) << c.info->GetClassName();
}

} // namespace
