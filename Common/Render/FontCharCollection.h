#pragma once

#include "Common/Objects/Collection.h"
#include "Common/Render/FontChar.h"

namespace Zobrel {

class Font;

// The glyphs of a font. A glyph added to a font's collection learns its
// position and has its rectangle and widths converted from page pixels into
// page texture units and glyph heights.
class FontCharCollection : public Collection<FontCharCollection, FontChar> {
public:
    explicit FontCharCollection(Font* owner = nullptr)
        : Collection(true)
        , owner_(owner)
    {
    }
    ~FontCharCollection() override { Clear(); }

    void OnItemAdded(int index);

private:
    Font* owner_;
};

} // namespace Zobrel
