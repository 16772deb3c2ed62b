/*
 * Registers a kerning pair's left and right character codes and its delta as the properties that
 * font archives set by name.
 */
#include "Common/Render/FontCharPair.h"

#include "Common/Objects/PropertyRegistration.h"

namespace Zobrel {

FontCharPair::FontCharPair() = default;

void FontCharPair::RegisterProperties()
{
    RegisterProperty<FontCharPair, char16_t>("CharCodeL", &FontCharPair::GetCharCodeL, &FontCharPair::SetCharCodeL);
    RegisterProperty<FontCharPair, char16_t>("CharCodeR", &FontCharPair::GetCharCodeR, &FontCharPair::SetCharCodeR);
    RegisterProperty<FontCharPair, float>("Delta", &FontCharPair::GetDelta, &FontCharPair::SetDelta);
}

} // namespace Zobrel
