/*
 * Lays out and draws a styled text on each render. The display text is parsed into markup
 * segments, and each segment becomes a piece with a style index. The pieces are split into words
 * and single characters, measured, wrapped at the rectangle's width and grouped into lines as tall
 * as their tallest style. The lines are aligned and drawn with shadows, bold strokes, bullets and
 * overlay images. The parsed markup is kept between renders and dropped when the text or its
 * display form changes.
 */
#include "Common/Actors/RichText.h"

#include "Common/Actors/TextBlock.h"
#include "Common/Actors/TextStyle.h"
#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Core/Fatal.h"
#include "Common/Render/Font.h"
#include "Common/Render/FontSystem.h"
#include "Common/Render/RenderContextPush.h"
#include "Common/Render/RenderSystem.h"
#include "Common/Scene/ClassMetadata.h"

#include <algorithm>

namespace Zobrel {

namespace {

    constexpr char16_t kLineFeed = 10;
    // Codes up to the blank each make a piece of their own.
    constexpr char16_t kBlank = 32;

    // A run of pieces [begin, end) drawn as one line; height is the largest style size or
    // first-piece image height, each plus its space after.
    struct Line {
        size_t begin;
        size_t end;
        float height;
    };

    // A style index outside the layout's tables goes to PanicError instead of being used to index
    // them.
    const TextStyle& StyleAt(const RichTextLayout& layout, int index)
    {
        if (index < 0 || size_t(index) >= layout.styles.size())
            PanicError(__FILE__, __LINE__, "Zobrel::RichText: style index outside the layout's styles");
        return *layout.styles[size_t(index)];
    }

    const std::u16string& PieceText(RichTextLayout& layout, const RichTextPiece& piece)
    {
        const std::u16string& text = (*layout.segments)[piece.segment].text;
        // The text is copied into the layout's one shared buffer, so the returned reference is
        // overwritten by the next call and must be used before it.
        layout.pieceText.assign(text, piece.begin, piece.end - piece.begin);
        return layout.pieceText;
    }

    bool HasBullet(const TextStyle& style, const RichTextPiece& piece)
    {
        // Only a segment's first piece draws a bullet, so a segment split into several words gets
        // one bullet.
        return piece.startsSegment && style.GetImageUsage() == TEXT_STYLE_IMAGE_BULLET;
    }

    // Words run while the codes stay above the blank; every other code is a
    // piece of its own, and a line feed always breaks.
    void SplitPieces(RichTextLayout& layout)
    {
        std::vector<RichTextPiece> split;
        split.reserve(layout.pieces.size());
        for (const RichTextPiece& whole : layout.pieces) {
            const std::u16string& text = (*layout.segments)[whole.segment].text;
            RichTextPiece piece = whole;
            piece.startsSegment = true;
            // An empty segment stays as one empty piece, so its bullet and its style's height
            // still count.
            if (whole.begin == whole.end) {
                split.push_back(piece);
                continue;
            }
            // The loop step clears startsSegment after each push, so only the first split piece
            // keeps it. Example: "ab c" gives the pieces "ab", " " and "c".
            for (size_t position = whole.begin; position < whole.end; piece.startsSegment = false) {
                size_t end = position + 1;
                if (text[position] > kBlank) {
                    while (end < whole.end && text[end] > kBlank)
                        ++end;
                }
                piece.begin = position;
                piece.end = end;
                // Only a line feed piece breaks here, whatever the unsplit piece carried; width
                // wrapping sets further breaks later.
                piece.lineBreak = text[position] == kLineFeed;
                split.push_back(piece);
                position = end;
            }
        }
        layout.pieces = std::move(split);
    }

    std::vector<Line> BreakLines(const RichTextLayout& layout)
    {
        std::vector<Line> lines;
        Line line { 0, 0, 0.0f };
        for (size_t i = 0; i < layout.pieces.size(); ++i) {
            const RichTextPiece& piece = layout.pieces[i];
            // A break closes only a non-empty line, so a leading break adds no empty line; the
            // breaking piece opens the new line.
            if (piece.lineBreak && line.end > line.begin) {
                lines.push_back(line);
                line = { i, i, 0.0f };
            }
            line.end = i + 1;
            const TextStyle& style = StyleAt(layout, piece.style);
            line.height = std::max(line.height, style.GetSize() + style.GetSpaceAfter());
            // The image height counts only on a segment's first piece, where its bullet or overlay
            // begins.
            if (piece.startsSegment)
                line.height = std::max(line.height, style.GetImageSize().y + style.GetSpaceAfter());
        }
        if (line.end > line.begin)
            lines.push_back(line);
        return lines;
    }

    void DrawImage(const TextStyle& style, const Vector2& min, const Vector2& max, Color colour)
    {
        const TexturePath& image = style.GetImage();
        RenderSystem::GetInstance()->DrawTexturedRect2d(style.GetImageTexture(), min, max,
            image.MapTexCoord(Vector2(0.0f, 0.0f)), image.MapTexCoord(Vector2(1.0f, 1.0f)), 0.0f, Vector2(1.0f, 1.0f),
            colour, TextureCombine_Modulate);
    }

    // A bold style strokes its glyphs twice at one place.
    void DrawStrokes(const std::u16string& text, const Vector2& at, const TextStyle& style, const Font* font,
        Color colour)
    {
        for (int stroke = style.GetBold() ? 2 : 1; stroke > 0; --stroke)
            RenderSystem::GetInstance()->DrawString(at, text, font, colour, style.GetSize(), 0.0f);
    }

    void DrawPiece(RichTextLayout& layout, const RichTextPiece& piece, float x, float top, float lineHeight,
        Color colour)
    {
        const TextStyle& style = StyleAt(layout, piece.style);
        // The bullet is centred in the line box, and the text moves right by the image width even
        // without a texture, matching the width MeasurePiece added.
        if (HasBullet(style, piece)) {
            const Vector2 size = style.GetImageSize();
            if (style.GetImageTexture()) {
                const Vector2 min(x, top + (lineHeight - size.y) * 0.5f);
                DrawImage(style, min, min + size, colour);
            }
            x += size.x;
        }
        // An empty piece carries at most a bullet.
        if (piece.begin == piece.end)
            return;
        const std::u16string& text = PieceText(layout, piece);
        const Font* font = layout.fonts[size_t(piece.style)];
        // The glyphs sit in the middle of the line box.
        const float textTop = top + (lineHeight - style.GetSize()) * 0.5f;
        // The shadow is drawn before the text so the text covers it; both colours are modulated by
        // the context colour.
        if (style.GetDropShadow()) {
            DrawStrokes(text, Vector2(x, textTop) + style.GetShadowOffset(), style, font,
                Color::Modulate(style.GetShadowColor(), colour));
        }
        DrawStrokes(text, Vector2(x, textTop), style, font, Color::Modulate(style.GetTextColor(), colour));
    }

    // An overlay spans the pieces of its segment on this line, also when the
    // segment began on an earlier one.
    void DrawOverlays(const RichTextLayout& layout, const Line& line, float dx, float top, float lineHeight,
        Color colour)
    {
        for (size_t j = line.begin; j < line.end; ++j) {
            const TextStyle& style = StyleAt(layout, layout.pieces[j].style);
            if (style.GetImageUsage() != TEXT_STYLE_IMAGE_OVERLAY)
                continue;
            size_t k = j;
            // k runs over the following pieces of the same segment on this line, and j then skips
            // them, so each segment draws one overlay per line.
            while (k + 1 < line.end && !layout.pieces[k + 1].startsSegment)
                ++k;
            const float height = style.GetImageSize().y;
            const Vector2 min(layout.pieces[j].x + dx, top + (lineHeight - height) * 0.5f);
            const Vector2 max(layout.pieces[k].x + layout.pieces[k].width + dx, min.y + height);
            DrawImage(style, min, max, colour);
            j = k;
        }
    }

    // Alignment 1 centres and 2 moves to the far end; any other value keeps the start. Example:
    // room 40 gives 20 centred or 40 at the far end. A negative room shifts the text the other
    // way.
    float Offset(int alignment, float room)
    {
        if (alignment == 1)
            return room * 0.5f;
        return alignment == 2 ? room : 0.0f;
    }

    // A reversed rectangle counts as zero wide or high rather than negative.
    float Extent(float min, float max) { return max > min ? max - min : 0.0f; }

} // namespace

void RichText::RegisterProperties()
{
    RegisterAnimatableProperty<RichText, std::string>("Text", &RichText::GetText, &RichText::SetText);
    RegisterProperty<RichText, HorizontalAlignment>("HAlign", &RichText::GetHAlign, &RichText::SetHAlign);
    RegisterProperty<RichText, VerticalAlignment>("VAlign", &RichText::GetVAlign, &RichText::SetVAlign);
    SetClassMetadata<RichText>(MakeClassMetadata({
        "'Metadata::StringProperty' { Name 'Text' IsMultiline true Localizable true }",
        "'Metadata::EnumProperty' { Name 'HAlign' Values 'Left,Center,Right' }",
        "'Metadata::EnumProperty' { Name 'VAlign' Values 'Top,Center,Bottom' }",
    }));
}

RichText::RichText() { SetCompound(true); }

RichText::~RichText() = default;

void RichText::SetText(std::string value)
{
    // The same text keeps the parsed markup.
    if (value == text)
        return;
    text = std::move(value);
    markup.reset();
}

void RichText::InitializeDefaults()
{
    TextStyle* style = new TextStyle();
    style->InitializeDefaults();
    style->SetName("TextStyle1");
    GetActors().Add(style);
}

void RichText::RenderInContext(const RenderContext& context)
{
    if (!IsPresented())
        return;
    // This runs before the markup is read below, since a text change leaves it empty.
    UpdateMarkup();
    RichTextLayout layout;
    layout.segments = &markup->GetSegments();
    const TextStyle* defaultStyle = GetDefaultStyle();
    // The default style takes index 0 and the markup's names follow from 1, matching the + 1 on
    // each segment's styleIndex. A name without a matching child uses the default style.
    AddLayoutStyle(layout, defaultStyle);
    for (const std::string& name : markup->GetStyleNames())
        AddLayoutStyle(layout, FindStyle(name, defaultStyle));
    layout.pieces.reserve(layout.segments->size());
    for (size_t i = 0; i < layout.segments->size(); ++i) {
        RichTextPiece piece;
        piece.segment = i;
        // Each segment starts as one piece over its whole text; Layout splits it further.
        piece.end = (*layout.segments)[i].text.size();
        piece.style = (*layout.segments)[i].styleIndex + 1;
        layout.pieces.push_back(piece);
    }
    const RenderContextPush pushed(context);
    Layout(layout, context.color, Aabb2(Vector2(0.0f, 0.0f), GetSize()), hAlign, vAlign);
}

// A faulty text is parsed once and then shows its error, until the text or
// its translation changes.
void RichText::UpdateMarkup()
{
    std::u16string display = TextBlock::ToDisplayText(text);
    if (display != cachedText) {
        cachedText = std::move(display);
        markup.reset();
    }
    if (markup)
        return;
    markup = std::make_unique<RichTextMarkup>();
    // The error text is read before the second Parse on the same object.
    if (!markup->Parse(cachedText))
        markup->Parse(u"ERROR: " + markup->GetErrorText());
}

const TextStyle* RichText::GetDefaultStyle()
{
    // Only the first child is checked; a style further down never becomes the default.
    if (GetActors().GetCount() > 0) {
        if (const TextStyle* first = DynamicCast<TextStyle>(GetActors().Get(0)))
            return first;
    }
    if (!ownDefaultStyle)
        ownDefaultStyle = std::make_unique<TextStyle>();
    return ownDefaultStyle.get();
}

const TextStyle* RichText::FindStyle(const std::string& name, const TextStyle* fallback) const
{
    // A missing name, or a child of that name that is not a style, gets the fallback.
    const TextStyle* style = DynamicCast<TextStyle>(GetActors().FindByName(name));
    return style ? style : fallback;
}

void RichText::AddLayoutStyle(RichTextLayout& layout, const TextStyle* style) const
{
    layout.styles.push_back(style);
    // Fonts are looked up once per style per render and kept index for index with styles.
    layout.fonts.push_back(FontSystem::GetInstance()->GetFont(style->GetFont()));
}

float RichText::MeasurePiece(RichTextLayout& layout, const RichTextPiece& piece) const
{
    const TextStyle& style = StyleAt(layout, piece.style);
    const Font* font = layout.fonts[size_t(piece.style)];
    const float bullet = HasBullet(style, piece) ? style.GetImageSize().x : 0.0f;
    // A single character is measured by its advance alone, without copying into the piece buffer.
    if (piece.end - piece.begin == 1)
        return font->GetCharAdvance((*layout.segments)[piece.segment].text[piece.begin], style.GetSize()) + bullet;
    Vector2 measured;
    FontSystem::GetInstance()->MeasureString(measured, PieceText(layout, piece), font, style.GetSize());
    return measured.x + bullet;
}

// Pieces are never split: a word wider than the rectangle stands alone on
// its line, and a blank that does not fit starts the next one.
void RichText::Layout(RichTextLayout& layout, Color contextColour, const Aabb2& rect,
    HorizontalAlignment horizontal, VerticalAlignment vertical) const
{
    const float width = Extent(rect.mins.x, rect.maxs.x);
    const float height = Extent(rect.mins.y, rect.maxs.y);
    SplitPieces(layout);
    float x = 0.0f;
    for (RichTextPiece& piece : layout.pieces) {
        piece.width = MeasurePiece(layout, piece);
        // A piece that would overflow starts a new line unless it is already first on its line.
        // Example: width 100, x 80 and a piece 30 wide give 110 > 100, so the piece breaks, gets x
        // 0, and x becomes 30.
        if (!piece.lineBreak && x > 0.0f && x + piece.width > width)
            piece.lineBreak = true;
        piece.x = piece.lineBreak ? 0.0f : x;
        x = piece.x + piece.width;
    }

    const std::vector<Line> lines = BreakLines(layout);
    float total = 0.0f;
    for (const Line& line : lines)
        total += line.height;
    // Vertical room is the rectangle height less the sum of the line heights. It can be negative,
    // which moves centred or bottom-aligned text above the top.
    float top = Offset(vertical, height - total);
    for (const Line& line : lines) {
        float lineWidth = 0.0f;
        for (size_t i = line.begin; i < line.end; ++i)
            lineWidth += layout.pieces[i].width;
        // Each line is aligned by its own summed piece width, blanks included.
        const float dx = Offset(horizontal, width - lineWidth);
        for (size_t i = line.begin; i < line.end; ++i)
            DrawPiece(layout, layout.pieces[i], layout.pieces[i].x + dx, top, line.height, contextColour);
        // Overlays come after the line's glyphs and bullets, so they are drawn over them.
        DrawOverlays(layout, line, dx, top, line.height, contextColour);
        top += line.height;
    }
}

} // namespace Zobrel
