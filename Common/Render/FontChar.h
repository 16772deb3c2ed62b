#pragma once

#include "Common/Core/Vector2.h"
#include "Common/Objects/Object.h"

namespace Zobrel {

// One glyph of a font. As read, its rectangle and widths are page pixels;
// once added to a font they are page texture coordinates and glyph heights.
class FontChar : public RTTIClass<FontChar, Object> {
public:
    FontChar();
    static void RegisterProperties();

    // Units of the glyph's own pixel height: a scale of s draws it s units
    // tall, so measuring and drawing need no per-character division.
    void ConvertToPageUnits(float pageWidth, float pageHeight, float scaleX, float scaleY);

    char16_t GetCharCode() const { return charCode; }
    void SetCharCode(char16_t value) { charCode = value; }
    Vector2 GetTexPosition() const { return texPosition; }
    void SetTexPosition(Vector2 value) { texPosition = value; }
    Vector2 GetTexSize() const { return texSize; }
    void SetTexSize(Vector2 value) { texSize = value; }
    Vector2 GetACWidths() const { return acWidths; }
    void SetACWidths(Vector2 value) { acWidths = value; }
    int GetTextureIndex() const { return textureIndex; }
    void SetTextureIndex(int value) { textureIndex = value; }

    char16_t charCode = 0;
    int index = -1;           // position in the font's characters
    Vector2 texPosition;      // top-left on the page
    Vector2 texSize;
    Vector2 acWidths;         // space before (x) and after (y) the glyph
    Vector2 glyphSize;        // (pixel width / pixel height, 1)
    float inverseHeight = 0;  // 1 / pixel height
    int textureIndex = 0;     // page number
};

template <>
inline constexpr const char* RegisteredClassName<FontChar> = "Zobrel::FontChar";

} // namespace Zobrel
