/*
 * Holds the program-wide frame-open flag and the RenderSystem methods that need no device. Some
 * overloads fill in texture coordinates (0,0) to (1,1) or turn a centre and size into a rectangle,
 * then pass on to the virtual DrawTexturedRect2d. Others map blend modes to blend factors and
 * combine modes. DrawTextInRect breaks text into lines through the font and aligns each line, and
 * DrawString lays one line out glyph by glyph along a direction.
 */
#include "Common/Render/RenderSystem.h"

#include "Common/Render/Font.h"
#include "Common/Render/FontSystem.h"

namespace Zobrel {

namespace {

// One flag for the whole program, not one per RenderSystem, with no synchronisation around it.
bool frameOpen = false;

} // namespace

bool IsFrameOpen()
{
    return frameOpen;
}

void SetFrameOpen(bool open)
{
    frameOpen = open;
}

void RenderSystem::SetProjection2d(const Vector2& min, const Vector2& max)
{
    SetProjection2d(min.x, min.y, max.x, max.y);
}

void RenderSystem::DrawTexturedRect2d(Texture* texture, const Vector2& min, const Vector2& max,
                                      float rotation, const Vector2& scale, Color color, int combineMode)
{
    DrawTexturedRect2d(texture, min, max, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), rotation, scale,
                       color, combineMode);
}

void RenderSystem::DrawTexturedRects2d(
    Texture* texture, const TexturedRect* rects, int count, int combineMode)
{
    // The default draws each rectangle with its own call; a count of zero or less draws nothing.
    for (int i = 0; i < count; ++i) {
        const TexturedRect& rect = rects[i];
        DrawTexturedRect2d(texture, rect.min, rect.max, rect.texMin, rect.texMax, rect.rotation, rect.scale,
            rect.color, combineMode);
    }
}

void RenderSystem::DrawTexturedRectCentered(Texture* texture, const Vector2& center, const Vector2& size,
                                            const Vector2& texMin, const Vector2& texMax, float rotation,
                                            const Vector2& scale, Color color, int combineMode)
{
    // Example: centre (50,50) and size (20,10) give the rectangle (40,45) to (60,55).
    const Vector2 half = size * 0.5f;
    DrawTexturedRect2d(texture, center - half, center + half, texMin, texMax, rotation, scale, color,
                       combineMode);
}

void RenderSystem::DrawTexturedRectCentered(Texture* texture, const Vector2& center, const Vector2& size,
                                            float rotation, const Vector2& scale, Color color,
                                            int combineMode)
{
    DrawTexturedRectCentered(texture, center, size, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), rotation,
                             scale, color, combineMode);
}

int RenderSystem::GetTextureCombineMode(BlendMode mode)
{
    // Silhouette draws take their colour from the vertex while the texture keeps shaping alpha,
    // and opaque draws take alpha from the vertex alone; every other mode modulates.
    switch (mode) {
    case BLEND_SILHOUETTE:
        return TextureCombine_VertexColor;
    case BLEND_OPAQUE:
        return TextureCombine_VertexAlpha;
    default:
        return TextureCombine_Modulate;
    }
}

void RenderSystem::SetBlendMode(BlendMode mode)
{
    switch (mode) {
    case BLEND_ADD:
        SetBlendFunc(BlendFactor_SrcAlpha, BlendFactor_One);
        break;
    case BLEND_BURN:
        SetBlendFunc(BlendFactor_DstColor, BlendFactor_InvSrcAlpha);
        break;
    case BLEND_OVERLAY:
        SetBlendFunc(BlendFactor_DstColor, BlendFactor_One);
        break;
    case BLEND_MODULATE:
        SetBlendFunc(BlendFactor_DstColor, BlendFactor_Zero);
        break;
    case BLEND_MODULATE2X:
        SetBlendFunc(BlendFactor_DstColor, BlendFactor_SrcColor);
        break;
    // Plain alpha blending, used for every mode the switch does not list, silhouette and opaque
    // included.
    default:
        SetBlendFunc(BlendFactor_SrcAlpha, BlendFactor_InvSrcAlpha);
        break;
    }
}

void RenderSystem::DrawString(const Vector2& start, const std::u16string& text, const Font* font,
                              Color color, float size, float angle)
{
    // A unit vector along the text angle; every advance moves the pen along it, so a rotated
    // string stays on one line.
    Vector2 direction;
    direction.SetPolar(1.0f, DegreesToRadians(angle));
    Vector2 pen = start;
    // The first glyph is kerned against code 0.
    char16_t previous = 0;
    for (char16_t code : text) {
        const FontChar& glyph = font->GetChar(code);
        const Vector2 box(glyph.glyphSize.x * size, glyph.glyphSize.y * size);
        const float kerning = font->GetKerning(previous, glyph.charCode);
        // For each glyph the pen moves by the leading width plus kerning, then by the box width
        // after drawing, then by the trailing width, all times size. Example: size 2, leading 1,
        // kerning 0, glyph width 10 and trailing 1 move the pen 2, draw there, then move it 20 and
        // 2, 24 in all.
        pen = pen + direction * ((glyph.acWidths.x + kerning) * size);
        // A glyph whose page the font does not return is not drawn, but it still advances the pen.
        if (Texture* page = font->GetPage(glyph.textureIndex))
            DrawTexturedRect2d(page, pen, pen + box, glyph.texPosition, glyph.texPosition + glyph.texSize,
                               angle, Vector2(1.0f, 1.0f), color, TextureCombine_Modulate);
        pen = pen + direction * box.x;
        pen = pen + direction * (glyph.acWidths.y * size);
        previous = glyph.charCode;
    }
}

void RenderSystem::DrawTextInRect(const Aabb2& rect, const std::u16string& text, Color color, float size,
                                  const Font* font, int horizontal, int vertical, float lineSpacing)
{
    if (text.empty())
        return;
    const float width = rect.maxs.x - rect.mins.x;
    float lineTop = rect.mins.y;
    // Top alignment keeps the rect's top; centre and bottom alignment need the wrapped text's
    // height first.
    if (vertical == 1 || vertical == 2) {
        const float height = font->CalcTextHeight(text, width, size, lineSpacing);
        lineTop = vertical == 2 ? rect.maxs.y - height : rect.GetCenter().y - height * 0.5f;
    }

    const float advance = size + lineSpacing;
    int start = 0;
    // The body runs at least once. The loop ends when SkipLineBreak returns 0, which it treats as
    // the end of the text.
    do {
        const int end = font->FindLineBreak(start, width, text, size);
        const std::u16string line = text.substr(start, end - start);
        float offset = 0.0f;
        if (horizontal == 1 || horizontal == 2) {
            Vector2 measured;
            font->MeasureString(measured, line, size);
            offset = horizontal == 2 ? width - measured.x : (width - measured.x) * 0.5f;
        }
        // Each line is drawn unrotated from its left edge at the current line top.
        DrawString(Vector2(rect.mins.x + offset, lineTop), line, font, color, size, 0.0f);
        start = font->SkipLineBreak(end, text);
        lineTop += advance;
    } while (start != 0);
}

void RenderSystem::DrawTextWithDefaultFont(const Aabb2& rect, const std::u16string& text, Color color,
                                           float size, int horizontal, int vertical, float lineSpacing)
{
    // Same as DrawTextInRect, with the default font that FontSystem gives.
    DrawTextInRect(rect, text, color, size, FontSystem::GetInstance()->GetDefaultFont(), horizontal,
                   vertical, lineSpacing);
}

void RenderSystem::DrawStringWithDefaultFont(const Vector2& start, const std::u16string& text, Color color,
                                             float size, float angle)
{
    DrawString(start, text, FontSystem::GetInstance()->GetDefaultFont(), color, size, angle);
}

} // namespace Zobrel
