/*
 * Instantiates TypedAnimator here once for each type that the animated-type list names.
 */
#include "Common/Animation/TypedAnimator.h"

namespace Zobrel {

#define ZOBREL_INSTANTIATE_ANIMATOR(Type, TypeName) template class TypedAnimator<Type>;
ZOBREL_FOR_EACH_ANIMATED_TYPE(ZOBREL_INSTANTIATE_ANIMATOR)
#undef ZOBREL_INSTANTIATE_ANIMATOR

} // namespace Zobrel
