/*
 * Implements the object-wide animator operations: each one walks the Animators collection through
 * ForEachAnimator, which skips empty slots. It hands every animator this object together with a
 * time or a frame.
 */
#include "Common/Animation/AnimableObject.h"

#include "Common/Objects/PropertyRegistration.h"

#include <algorithm>

namespace Zobrel {

AnimableObject::AnimableObject()
    : animators(this)
{
}

void AnimableObject::RegisterProperties()
{
    RegisterCollection<AnimableObject, AnimatorCollection>("Animators", &AnimableObject::animators);
}

void AnimableObject::ApplyAnimators(int time)
{
    ForEachAnimator([&](Animator& animator) { animator.Apply(this, time); });
}

int AnimableObject::GetLastFrameNumber() const
{
    // Starting at 0 makes an object with no animators, or only empty slots, report frame 0.
    int last = 0;
    ForEachAnimator([&](const Animator& animator) { last = std::max(last, animator.GetLastFrameNumber()); });
    return last;
}

void AnimableObject::CaptureAll(int frame, unsigned attributes)
{
    ForEachAnimator([&](Animator& animator) { animator.Capture(this, frame, attributes); });
}

void AnimableObject::FireKeyHooks(int frame)
{
    ForEachAnimator([&](Animator& animator) { animator.FireKeyHook(this, frame); });
}

} // namespace Zobrel
