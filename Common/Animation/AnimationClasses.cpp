/*
 * Registers the abstract animator base, AnimableObject and one TypedAnimator class for each value
 * type that ZOBREL_FOR_EACH_ANIMATED_TYPE lists.
 */
#include "Common/Animation/AnimationClasses.h"

#include "Common/Animation/AnimableObject.h"
#include "Common/Animation/TypedAnimator.h"

namespace Zobrel {

void RegisterAnimationClasses()
{
    RegisterClasses<Animator, AnimableObject>();
#define ZOBREL_REGISTER_ANIMATOR_CLASS(Type, TypeName) RegisterClasses<TypedAnimator<Type>>();
    ZOBREL_FOR_EACH_ANIMATED_TYPE(ZOBREL_REGISTER_ANIMATOR_CLASS)
#undef ZOBREL_REGISTER_ANIMATOR_CLASS
}

} // namespace Zobrel
