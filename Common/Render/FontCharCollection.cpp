/*
 * Numbers each glyph added to an owned collection and hands it to its font; a collection without
 * an owner only stores glyphs.
 */
#include "Common/Render/FontCharCollection.h"

#include "Common/Core/Fatal.h"
#include "Common/Render/Font.h"

namespace Zobrel {

void FontCharCollection::OnItemAdded(int index)
{
    if (!owner_)
        return;
    FontChar* glyph = Get(index);
    if (!glyph)
        PanicError(__FILE__, __LINE__, "A font character cannot be empty");
    glyph->index = index;
    owner_->OnCharacterAdded(*glyph);
}

} // namespace Zobrel
