/*
 * Registers a rich-text style's properties and manages its single image. A TexturePath keeps the
 * image path and resolves it against the style when the path is set, and again when the base path
 * changes. LoadResources takes the texture only when resolution found a texture file, and
 * UnloadResources lets it go. The style draws nothing; the rich text reads its fields.
 */
#include "Common/Actors/TextStyle.h"

#include "Common/Objects/PropertyRegistration.h"
#include "Common/Scene/ClassMetadata.h"

namespace Zobrel {

void TextStyle::RegisterProperties()
{
    RegisterProperty<TextStyle, std::string>("ImagePath", &TextStyle::GetImagePath, &TextStyle::SetImagePath);
    RegisterProperty<TextStyle, Vector2>("ImageSize", &TextStyle::GetImageSize, &TextStyle::SetImageSize);
    RegisterProperty<TextStyle, TextStyleImageUsage>("ImageUsage", &TextStyle::GetImageUsage,
        &TextStyle::SetImageUsage);
    // The names older scenes gave the image when it could only be a bullet.
    RegisterProperty<TextStyle, std::string>("BulletPath", &TextStyle::GetImagePath, &TextStyle::SetImagePath,
        PROPERTY_OBSOLETE);
    RegisterProperty<TextStyle, Vector2>("BulletSize", &TextStyle::GetImageSize, &TextStyle::SetImageSize,
        PROPERTY_OBSOLETE);
    RegisterProperty<TextStyle, std::string>("Font", &TextStyle::GetFont, &TextStyle::SetFont);
    RegisterProperty<TextStyle, float>("Size", &TextStyle::GetSize, &TextStyle::SetSize);
    RegisterProperty<TextStyle, float>("SpaceAfter", &TextStyle::GetSpaceAfter, &TextStyle::SetSpaceAfter);
    RegisterProperty<TextStyle, bool>("Bold", &TextStyle::GetBold, &TextStyle::SetBold);
    // Like the old bullet names, Underlined is still read and written but has no metadata entry.
    RegisterProperty<TextStyle, bool>("Underlined", &TextStyle::GetUnderlined, &TextStyle::SetUnderlined,
        PROPERTY_OBSOLETE);
    RegisterProperty<TextStyle, bool>("DropShadow", &TextStyle::GetDropShadow, &TextStyle::SetDropShadow);
    RegisterProperty<TextStyle, Color>("TextColor", &TextStyle::GetTextColor, &TextStyle::SetTextColor);
    RegisterProperty<TextStyle, Color>("ShadowColor", &TextStyle::GetShadowColor, &TextStyle::SetShadowColor);
    RegisterProperty<TextStyle, Vector2>("ShadowOffset", &TextStyle::GetShadowOffset, &TextStyle::SetShadowOffset);
    SetClassMetadata<TextStyle>(MakeClassMetadata({
        "'Metadata::PathProperty' { Name 'ImagePath' Wildcard 'Image files (*.png, *.dds)|*.*;*.png;*.dds' }",
        "'Metadata::Vector2Property' { Name 'ImageSize' }",
        "'Metadata::EnumProperty' { Name 'ImageUsage' Values 'Bullet,Overlay' }",
        "'Metadata::FontProperty' { Name 'Font' }",
        "'Metadata::FloatProperty' { Name 'Size' }",
        "'Metadata::FloatProperty' { Name 'SpaceAfter' }",
        "'Metadata::BoolProperty' { Name 'Bold' }",
        "'Metadata::BoolProperty' { Name 'DropShadow' }",
        "'Metadata::ColorProperty' { Name 'TextColor' }",
        "'Metadata::ColorProperty' { Name 'ShadowColor' }",
        "'Metadata::Vector2Property' { Name 'ShadowOffset' }",
    }));
}

TextStyle::TextStyle() = default;

TextStyle::~TextStyle() = default;

// A style without an image holds no texture: its bullets only advance and
// its overlays draw untextured.
void TextStyle::LoadResources()
{
    // The resolved entry decides, not the path: loading is skipped whenever resolution left no
    // texture file.
    if (!image.GetAtlasEntry().textureFile.empty())
        image.Load();
}

// Unload releases a texture only if one is held, so a style without an image unloads as well.
void TextStyle::UnloadResources() { image.Unload(); }

// A style has no children to pass the change on to.
void TextStyle::OnBasePathChanged() { image.Resolve(*this); }

} // namespace Zobrel
