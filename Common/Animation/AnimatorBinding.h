#pragma once

namespace Zobrel {

class AnimableObject;
class Animator;
class ClassInfo;
class PropertyInfo;

// Runs when an animation reaches a frame that holds a key of the property;
// keyIndex is that key's index in the animator's key sequence.
using AnimatorKeyHook = void (*)(AnimableObject* target, Animator* animator, int keyIndex);

// What makes a property animatable: the animator class that drives it, the
// class that registered it, the property itself and its key hook (or null).
// Bindings belong to the animator registry and keep their addresses for the
// whole run, so animators point at them directly.
struct AnimatorBinding {
    ClassInfo* animatorClass = nullptr;
    ClassInfo* ownerClass = nullptr;
    const PropertyInfo* property = nullptr;
    AnimatorKeyHook hook = nullptr;
};

} // namespace Zobrel
