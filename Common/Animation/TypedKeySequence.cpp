#include "Common/Animation/KeySequenceArchive.h"
#include "Common/Animation/TypedKeySequence.h"

#include <string>

namespace Zobrel {

void CheckFramesAscend(IArchive& archive, const std::vector<int>& frames)
{
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (frames[i] <= frames[i - 1])
            archive.FailHere(__FILE__, __LINE__,
                "Frames must ascend: " + std::to_string(frames[i]) + " after " + std::to_string(frames[i - 1]));
    }
}

#define ZOBREL_INSTANTIATE_KEY_SEQUENCE(Type, TypeName) template class TypedKeySequence<Type>;
ZOBREL_FOR_EACH_ANIMATED_TYPE(ZOBREL_INSTANTIATE_KEY_SEQUENCE)
#undef ZOBREL_INSTANTIATE_KEY_SEQUENCE

} // namespace Zobrel
