#pragma once

#include "Common/Actors/TexturePath.h"
#include "Common/Core/Color.h"
#include "Common/Core/Vector2.h"
#include "Common/Scene/Actor.h"

#include <string>

namespace Zobrel {

// How a text style uses its image.
enum TextStyleImageUsage : int {
    // Drawn before the first piece of each segment in the style.
    TEXT_STYLE_IMAGE_BULLET = 0,
    // Stretched over the segment's pieces on each line.
    TEXT_STYLE_IMAGE_OVERLAY = 1,
};

// A character style of a rich text, placed as its child and named by the
// text's tags: font, size, colours, drop shadow, bold, extra line height and
// an optional image drawn as a bullet or an overlay. It draws nothing itself.
class TextStyle : public RTTIClass<TextStyle, Actor> {
public:
    TextStyle();
    ~TextStyle() override;

    static void RegisterProperties();

    void LoadResources() override;
    void UnloadResources() override;
    void OnBasePathChanged() override;

    std::string GetImagePath() const { return image.GetPath(); }
    // A different path is resolved at once; the texture drawn changes with
    // the next unload and load.
    void SetImagePath(std::string path) { image.SetPath(*this, path); }
    // The image's rectangle of the texture it lies in, and the texture while
    // resources are loaded (null otherwise or without an image).
    const TexturePath& GetImage() const { return image; }
    ManagedTexture* GetImageTexture() const { return image.GetLoaded(); }

    TextStyleImageUsage GetImageUsage() const { return imageUsage; }
    void SetImageUsage(TextStyleImageUsage value) { imageUsage = value; }
    Vector2 GetImageSize() const { return imageSize; }
    void SetImageSize(Vector2 value) { imageSize = value; }
    std::string GetFont() const { return font; }
    void SetFont(std::string value) { font = std::move(value); }
    float GetSize() const { return size; }
    void SetSize(float value) { size = value; }
    float GetSpaceAfter() const { return spaceAfter; }
    void SetSpaceAfter(float value) { spaceAfter = value; }
    Color GetTextColor() const { return textColor; }
    void SetTextColor(Color value) { textColor = value; }
    Color GetShadowColor() const { return shadowColor; }
    void SetShadowColor(Color value) { shadowColor = value; }
    bool GetBold() const { return bold; }
    void SetBold(bool value) { bold = value; }
    bool GetDropShadow() const { return dropShadow; }
    void SetDropShadow(bool value) { dropShadow = value; }
    bool GetUnderlined() const { return underlined; }
    void SetUnderlined(bool value) { underlined = value; }
    Vector2 GetShadowOffset() const { return shadowOffset; }
    void SetShadowOffset(Vector2 value) { shadowOffset = value; }

private:
    std::string font;
    TexturePath image;
    TextStyleImageUsage imageUsage = TEXT_STYLE_IMAGE_BULLET;
    Vector2 imageSize { 0.0f, 0.0f };
    float size = 15.0f;
    // Added to the height of every line the style is used on.
    float spaceAfter = 0.0f;
    Color textColor { 0xFFFFFFFF };
    Color shadowColor { 0xFF000000 };
    bool bold = false;
    bool dropShadow = false;
    // Old scenes carry it; nothing draws an underline.
    bool underlined = false;
    Vector2 shadowOffset { 1.0f, 1.0f };
};

template <>
inline constexpr const char* RegisteredClassName<TextStyle> = "Zobrel::TextStyle";

} // namespace Zobrel
