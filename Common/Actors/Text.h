#pragma once

#include "Common/Actors/TextBlock.h"
#include "Common/Scene/Graphic.h"

#include <string>

namespace Zobrel {

// A single-style text, word-wrapped in its rectangle. When its string is
// animated from one key to a longer key that begins with it, the text is
// revealed character by character, like a typewriter.
class Text : public AnimableClass<Text, Graphic>, public TextBlock {
public:
    Text();
    ~Text() override;

    static void RegisterProperties();

    void RenderInContext(const RenderContext& context) override;

    // What is drawn now, the typewriter's progress included.
    std::u16string GetDisplayText() const;
    // The first part of `to` between `from` (t = 0) and all of it (t = 1);
    // `from` itself when `to` does not begin with it.
    static std::u16string BlendTypewriter(const std::u16string& from, const std::u16string& to, float t);

    std::string GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }

private:
    std::string text;
};

template <>
inline constexpr const char* RegisteredClassName<Text> = "Zobrel::Text";

} // namespace Zobrel
