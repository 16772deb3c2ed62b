/*
 * Registers the glyph properties that font archives set by name, and turns a glyph read in page
 * pixels into page texture coordinates and units of the glyph's own pixel height.
 */
#include "Common/Render/FontChar.h"

#include "Common/Objects/PropertyRegistration.h"

namespace Zobrel {

FontChar::FontChar() = default;

void FontChar::RegisterProperties()
{
    RegisterProperty<FontChar, char16_t>("CharCode", &FontChar::GetCharCode, &FontChar::SetCharCode);
    RegisterProperty<FontChar, Vector2>("TexPosition", &FontChar::GetTexPosition, &FontChar::SetTexPosition);
    RegisterProperty<FontChar, Vector2>("TexSize", &FontChar::GetTexSize, &FontChar::SetTexSize);
    RegisterProperty<FontChar, Vector2>("ACWidths", &FontChar::GetACWidths, &FontChar::SetACWidths);
    RegisterProperty<FontChar, int>("TextureIndex", &FontChar::GetTextureIndex, &FontChar::SetTextureIndex);
}

void FontChar::ConvertToPageUnits(float pageWidth, float pageHeight, float scaleX, float scaleY)
{
    // texSize is overwritten below, so its pixel size is kept first. For example, a 10 x 20 pixel
    // glyph with widths (2, 4) gets glyphSize (0.5, 1), inverseHeight 0.05 and acWidths (0.1,
    // 0.2).
    const Vector2 pixels = texSize;
    texPosition.x = texPosition.x / pageWidth * scaleX;
    texPosition.y = texPosition.y / pageHeight * scaleY;
    texSize = Vector2(pixels.x / pageWidth * scaleX, pixels.y / pageHeight * scaleY);
    // A glyph without height has no extent to measure against: it takes no
    // room rather than an infinite one.
    if (pixels.y == 0.0f) {
        glyphSize = Vector2(0.0f, 0.0f);
        inverseHeight = 0.0f;
        acWidths = Vector2(0.0f, 0.0f);
        return;
    }
    glyphSize = Vector2(pixels.x / pixels.y, 1.0f);
    inverseHeight = 1.0f / pixels.y;
    acWidths = acWidths / pixels.y;
}

} // namespace Zobrel
