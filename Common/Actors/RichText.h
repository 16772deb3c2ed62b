#pragma once

#include "Common/Actors/RichTextMarkup.h"
#include "Common/Animation/AnimatedEnumerations.h"
#include "Common/Core/Aabb2.h"
#include "Common/Scene/Graphic.h"

#include <memory>
#include <string>
#include <vector>

namespace Zobrel {

class Font;
class TextStyle;

// A word, a single blank or control character, or an empty stretch (a
// segment without text, which may still carry a bullet). It refers to its
// segment's text by offsets, so it never outlives the markup it came from.
struct RichTextPiece {
    size_t segment = 0;
    size_t begin = 0;
    size_t end = 0;
    // Position on its line before alignment.
    float x = 0.0f;
    float width = 0.0f;
    // The piece starts a new line.
    bool lineBreak = false;
    // Into RichTextLayout::styles.
    int style = 0;
    // The first piece of its segment: bullets go before it.
    bool startsSegment = false;
};

// One render's layout: the pieces, and per style index the style and its
// font (index 0: the default style, index i + 1: the markup's style name i).
struct RichTextLayout {
    const std::vector<RichTextMarkup::Segment>* segments = nullptr;
    std::vector<RichTextPiece> pieces;
    std::vector<const TextStyle*> styles;
    std::vector<const Font*> fonts;
    // Holds the text of the piece being measured or drawn.
    std::u16string pieceText;
};

// A text in several styles: tags in its text name TextStyle children, and
// every render cuts the text into words, wraps them at the width of its
// rectangle, aligns the lines and draws glyphs, drop shadows, bullets and
// overlay images. A text whose markup does not parse shows the error
// instead, in the default style.
class RichText : public AnimableClass<RichText, Graphic> {
public:
    RichText();
    ~RichText() override;

    static void RegisterProperties();

    void RenderInContext(const RenderContext& context) override;
    // A new rich text gets a first style to edit.
    void InitializeDefaults() override;

    std::string GetText() const { return text; }
    // A different text is parsed again at the next render.
    void SetText(std::string value);
    HorizontalAlignment GetHAlign() const { return hAlign; }
    void SetHAlign(HorizontalAlignment value) { hAlign = value; }
    VerticalAlignment GetVAlign() const { return vAlign; }
    void SetVAlign(VerticalAlignment value) { vAlign = value; }

    // The markup parsed from the display text; none until the next render
    // after a change.
    const RichTextMarkup* GetMarkup() const { return markup.get(); }

    void AddLayoutStyle(RichTextLayout& layout, const TextStyle* style) const;
    float MeasurePiece(RichTextLayout& layout, const RichTextPiece& piece) const;
    void Layout(RichTextLayout& layout, Color contextColour, const Aabb2& rect, HorizontalAlignment horizontal,
        VerticalAlignment vertical) const;

private:
    // Parses the display text when it changed since the last parse.
    void UpdateMarkup();
    // The first child when it is a style, else a default style of its own.
    const TextStyle* GetDefaultStyle();
    const TextStyle* FindStyle(const std::string& name, const TextStyle* fallback) const;

    std::unique_ptr<RichTextMarkup> markup = std::make_unique<RichTextMarkup>();
    std::string text;
    // The display text the markup was parsed from.
    std::u16string cachedText;
    HorizontalAlignment hAlign = ALIGN_HORIZONTAL_LEFT;
    VerticalAlignment vAlign = ALIGN_VERTICAL_TOP;
    // Made on first need and kept, so that a rich text without a style of
    // its own makes no actor per render; never a child, never archived.
    std::unique_ptr<TextStyle> ownDefaultStyle;
};

template <>
inline constexpr const char* RegisteredClassName<RichText> = "Zobrel::RichText";

} // namespace Zobrel
