#pragma once

#include "Common/Animation/AnimatorCollection.h"
#include "Common/Objects/Object.h"

namespace Zobrel {

// A reflected object whose animatable properties can be driven by animators,
// one per property, held in its "Animators" collection. Every actor is one.
class AnimableObject : public AnimableClass<AnimableObject, Object> {
public:
    AnimableObject();

    static void RegisterProperties();

    // Sets every animated property to its value at `time` (ms).
    void ApplyAnimators(int time);
    // The frame of the last key of any animator; never below 0.
    virtual int GetLastFrameNumber() const;
    // Records every animated property's current value as a key at `frame`.
    void CaptureAll(int frame) { CaptureAll(frame, 0); }
    void CaptureAll(int frame, unsigned attributes);
    // Runs the key hooks of the animators that hold a key exactly on `frame`.
    void FireKeyHooks(int frame);
    // Asks the cache for what ApplyAnimators reads: the animators and their
    // keys. Reads only.
    void PrefetchAnimators() const
    {
        ForEachAnimator([](const Animator& animator) { animator.PrefetchKeys(); });
    }

    AnimatorCollection& GetAnimators() { return animators; }
    const AnimatorCollection& GetAnimators() const { return animators; }

private:
    // Calls `action` on each animator in collection order. The count is read
    // afresh at every step, because a setter or a hook may change the
    // collection; empty slots are skipped.
    template <typename Action>
    void ForEachAnimator(Action action) const
    {
        for (int i = 0; i < animators.GetCount(); ++i) {
            if (Animator* animator = animators.Get(i))
                action(*animator);
        }
    }

    AnimatorCollection animators;
};

template <>
inline constexpr const char* RegisteredClassName<AnimableObject> = "Zobrel::AnimableObject";

} // namespace Zobrel
