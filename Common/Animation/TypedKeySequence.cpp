/*
 * Instantiates each key sequence here, where KeySequenceArchive.h supplies the Read and Write
 * bodies.
 */
#include "Common/Animation/KeySequenceArchive.h"
#include "Common/Animation/TypedKeySequence.h"

namespace Zobrel {

#define ZOBREL_INSTANTIATE_KEY_SEQUENCE(Type, TypeName) template class TypedKeySequence<Type>;
ZOBREL_FOR_EACH_ANIMATED_TYPE(ZOBREL_INSTANTIATE_KEY_SEQUENCE)
#undef ZOBREL_INSTANTIATE_KEY_SEQUENCE

} // namespace Zobrel
