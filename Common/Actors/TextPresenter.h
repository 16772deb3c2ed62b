#pragma once

#include "Common/Actors/TextBlock.h"
#include "Common/Scene/Graphic.h"

#include <string>

namespace Zobrel {

// The text slot of a control skin: the designer gives it a font, colours and
// alignment, and the control that clones the skin puts its caption or edited
// text into it. The text itself is not stored in scenes.
class TextPresenter : public AnimableClass<TextPresenter, Graphic>, public TextBlock {
public:
    // Copied into every presenter made from now on.
    static std::string defaultText;

    TextPresenter();
    ~TextPresenter() override;

    static void RegisterProperties();

    void RenderInContext(const RenderContext& context) override;

    std::string GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }

private:
    std::string text;
};

template <>
inline constexpr const char* RegisteredClassName<TextPresenter> = "Zobrel::TextPresenter";

} // namespace Zobrel
