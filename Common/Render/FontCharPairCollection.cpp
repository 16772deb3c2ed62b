/*
 * Hands each kerning pair added to an owned collection to its font; a null pair is fatal.
 */
#include "Common/Render/FontCharPairCollection.h"

#include "Common/Core/Fatal.h"
#include "Common/Render/Font.h"

namespace Zobrel {

void FontCharPairCollection::OnItemAdded(int index)
{
    if (!owner_)
        return;
    FontCharPair* pair = Get(index);
    if (!pair)
        PanicError(__FILE__, __LINE__, "A font kerning pair cannot be empty");
    owner_->OnPairAdded(*pair);
}

} // namespace Zobrel
