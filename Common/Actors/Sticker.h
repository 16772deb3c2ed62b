#pragma once

#include "Common/Scene/Graphic.h"

#include <string>

namespace Zobrel {

// A note an author pins into a scene: a filled, outlined rectangle with a
// short text centred in it, or the parent's name when the text is empty.
class Sticker : public AnimableClass<Sticker, Graphic> {
public:
    Sticker();
    ~Sticker() override;

    static void RegisterProperties();

    void RenderInContext(const RenderContext& context) override;

    std::string GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }

private:
    std::string text;
};

template <>
inline constexpr const char* RegisteredClassName<Sticker> = "Zobrel::Sticker";

} // namespace Zobrel
