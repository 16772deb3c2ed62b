#pragma once

#include "Common/Objects/Collection.h"
#include "Common/Render/FontCharPair.h"

namespace Zobrel {

class Font;

// The kerning pairs of a font. A pair added to a font's collection must name
// a right character the font has; its delta is turned into that character's
// glyph heights.
class FontCharPairCollection : public Collection<FontCharPairCollection, FontCharPair> {
public:
    explicit FontCharPairCollection(Font* owner = nullptr)
        : Collection(true)
        , owner_(owner)
    {
    }
    ~FontCharPairCollection() override { Clear(); }

    void OnItemAdded(int index);

private:
    Font* owner_;
};

} // namespace Zobrel
