#pragma once

#include "Common/Objects/Object.h"

namespace Zobrel {

// A kerning pair: extra advance between a left and a right character, in
// pixels as read and in glyph heights once added to a font.
class FontCharPair : public RTTIClass<FontCharPair, Object> {
public:
    FontCharPair();
    static void RegisterProperties();

    char16_t GetCharCodeL() const { return charCodeL; }
    void SetCharCodeL(char16_t value) { charCodeL = value; }
    char16_t GetCharCodeR() const { return charCodeR; }
    void SetCharCodeR(char16_t value) { charCodeR = value; }
    float GetDelta() const { return delta; }
    void SetDelta(float value) { delta = value; }

    char16_t charCodeL = 0;
    char16_t charCodeR = 0;
    float delta = 0.0f;
};

template <>
inline constexpr const char* RegisteredClassName<FontCharPair> = "Zobrel::FontCharPair";

} // namespace Zobrel
