#pragma once

#include "Common/Animation/AnimatedEnumerations.h"
#include "Common/Core/Color.h"
#include "Common/Core/RenderContext.h"
#include "Common/Core/Vector2.h"

#include <string>

namespace Zobrel {

// How a text actor shows its string: one font, size and colour, broken into
// lines inside the actor's rectangle and aligned there. The text actors
// derive from it for its properties.
class TextBlock {
public:
    std::string GetFontName() const { return fontName; }
    void SetFontName(std::string value) { fontName = std::move(value); }
    float GetFontSize() const { return fontSize; }
    void SetFontSize(float value) { fontSize = value; }
    float GetLineIndent() const { return lineIndent; }
    void SetLineIndent(float value) { lineIndent = value; }
    Color GetTextColor() const { return textColor; }
    void SetTextColor(Color value) { textColor = value; }
    Color GetShadowColor() const { return shadowColor; }
    void SetShadowColor(Color value) { shadowColor = value; }
    HorizontalAlignment GetHAlign() const { return hAlign; }
    void SetHAlign(HorizontalAlignment value) { hAlign = value; }
    VerticalAlignment GetVAlign() const { return vAlign; }
    void SetVAlign(VerticalAlignment value) { vAlign = value; }

    // Draws the text over (0, 0)-size in the context, tinted by it.
    void DrawTextBlock(const RenderContext& context, const Vector2& size, const std::u16string& text) const;

    // A "$" text names a dictionary key; any other is shown as it is.
    static std::u16string ToDisplayText(const std::string& text);

private:
    Color textColor { 0xFF0000FF };
    // Kept for the scenes that set it; single-style texts draw no shadow.
    Color shadowColor { 0xFF000000 };
    float fontSize = 15.0f;
    std::string fontName;
    HorizontalAlignment hAlign = ALIGN_HORIZONTAL_LEFT;
    VerticalAlignment vAlign = ALIGN_VERTICAL_TOP;
    // Extra space between consecutive lines.
    float lineIndent = 0.0f;
};

} // namespace Zobrel
