/*
 * Binds one key track of value type T to an object property. Apply evaluates the keys at the
 * time's fractional frame and writes the result through the typed property. Capture reads the
 * property back into a key. Clone and Assign share the key block rather than copy it, and the
 * track detaches on its next SetKey or RemoveKey.
 */
#pragma once

#include "Common/Animation/AnimatedValueTypes.h"
#include "Common/Animation/AnimationTime.h"
#include "Common/Animation/Animator.h"
#include "Common/Animation/TypedKeySequence.h"
#include "Common/Core/Fatal.h"
#include "Common/Objects/TypedPropertyInfo.h"

#include <utility>

namespace Zobrel {

// The animator of one value type. Its keys are shared with its clones until
// one of them changes them.
template <typename T>
class TypedAnimator : public RTTIClass<TypedAnimator<T>, Animator> {
public:
    using Animator::Capture;

    Animator* Clone() const override
    {
        TypedAnimator* clone = new TypedAnimator();
        clone->OverrideClassInfo(this->classInfo);
        clone->SetRuntimeClass(this->GetRuntimeClass());
        clone->CopyBindingFrom(*this);
        // Assignment adds a reference to the same key block; no keys are copied.
        clone->keys = keys;
        return clone;
    }

    void Apply(Object* target, int time) override
    {
        const auto& property = static_cast<const TypedPropertyInfo<T>&>(this->GetPropertyFor(target));
        T value {};
        // If Evaluate yields nothing, the target keeps its current value.
        if (keys.Evaluate(GetFractionalFrame(time), value))
            property.SetValue(target, std::move(value));
    }

    void Capture(Object* target, int frame, unsigned attributes) override
    {
        const auto& property = static_cast<const TypedPropertyInfo<T>&>(this->GetPropertyFor(target));
        keys.SetKey(frame, property.GetValue(target), attributes);
    }

    void Assign(const Animator& other) override
    {
        // Only an animator of the same value type can be assigned; any other is fatal.
        const TypedAnimator* source = dynamic_cast<const TypedAnimator*>(&other);
        if (!source)
            PanicErrorString(__FILE__, __LINE__, "Cannot assign " + other.GetClassName() + " to " + this->GetClassName());
        keys = source->keys;
        this->CopyBindingFrom(*source);
    }

    TypedKeySequence<T>& GetKeySequence() override { return keys; }
    const TypedKeySequence<T>& GetKeySequence() const override { return keys; }

    void PrefetchKeys() const override { keys.Prefetch(); }

    T GetKeyValue(int index) const { return keys.GetKeyValue(index); }

private:
    const std::type_info& GetValueType() const override { return typeid(T); }

    TypedKeySequence<T> keys;
};

// Names each instantiation for class registration by joining adjacent string literals. The extern
// declaration keeps other files from instantiating it again.
#define ZOBREL_DECLARE_ANIMATOR_CLASS(Type, TypeName)                                                         \
    template <>                                                                                              \
    inline constexpr const char* RegisteredClassName<TypedAnimator<Type>> = "Zobrel::TypedAnimator<" TypeName ">"; \
    extern template class TypedAnimator<Type>;
ZOBREL_FOR_EACH_ANIMATED_TYPE(ZOBREL_DECLARE_ANIMATOR_CLASS)
#undef ZOBREL_DECLARE_ANIMATOR_CLASS

} // namespace Zobrel
