#pragma once

#include "Common/Animation/AnimatorBinding.h"
#include "Common/Animation/KeySequence.h"
#include "Common/Objects/Object.h"

#include <string>
#include <typeinfo>

namespace Zobrel {

class AnimableObject;

// Drives one property of an animable object from a key sequence. The property
// is reached through its binding in the animator registry; an animator without
// one is unbound and can only be bound, cloned or archived away.
//
// An animator archives itself as the field "Property" (the path
// "Name@OwnerClass") followed by its keys.
class Animator : public AbstractRTTIClass<Animator, Object> {
public:
    void ReadFields(IArchive& archive) override;
    void WriteFields(OArchive& archive) const override;

    // A new animator of the same class and binding, sharing this one's keys.
    virtual Animator* Clone() const = 0;
    // Writes the keys' value at `time` (ms) into the target's property, when
    // the keys yield one.
    virtual void Apply(Object* target, int time) = 0;
    // Stores the target's current property value as the key at `frame`.
    virtual void Capture(Object* target, int frame, unsigned attributes) = 0;
    // Takes the other animator's binding and shares its keys.
    virtual void Assign(const Animator& other) = 0;
    virtual KeySequence& GetKeySequence() = 0;
    virtual const KeySequence& GetKeySequence() const = 0;
    // Asks the cache for the keys that the next Apply reads; changes nothing.
    virtual void PrefetchKeys() const = 0;

    int GetLastFrameNumber() const { return GetKeySequence().GetLastFrameNumber(); }
    unsigned GetKeyCount() const { return GetKeySequence().GetKeyCount(); }
    void RemoveKey(int index) { GetKeySequence().RemoveKey(index); }
    bool FindKey(int frame, int& index) const { return GetKeySequence().FindKey(frame, index); }
    bool FindKeyAtOrBefore(int frame, int& index) const { return GetKeySequence().FindKeyAtOrBefore(frame, index); }
    int GetFrameNumber(int index) const { return GetKeySequence().GetFrameNumber(index); }
    unsigned GetAttributes(int index) const { return GetKeySequence().GetAttributes(index); }

    // A linear key.
    void Capture(Object* target, int frame) { Capture(target, frame, 0); }

    // Runs the property's key hook when a key lies exactly on `frame`. Every
    // frame start asks every animator, and most properties have no hook.
    void FireKeyHook(AnimableObject* target, int frame)
    {
        if (binding && !binding->hook)
            return;
        FireKeyHookAt(target, frame);
    }

    // Binds to the registry's binding of the property; unbound when the
    // property is not animatable.
    void SetBinding(const PropertyInfo* property);
    const AnimatorBinding* GetBinding() const { return binding; }
    // Null while unbound.
    const PropertyInfo* GetProperty() const { return binding ? binding->property : nullptr; }

    // "Name@OwnerClass", the owner being the class that registered the property.
    std::string GetPropertyPath() const;
    // Binds to the property a path names. The class's own properties are
    // searched, then its own obsolete ones, so old archives stay readable.
    // A path that names none, or a property of another value type, is fatal,
    // naming where `source` stands when the path was read from it.
    void ResolveProperty(const std::string& path, IArchive* source = nullptr);

protected:
    // The property, checked for the target: an unbound animator, or a target
    // that is not of the property's class, would call a getter or setter on an
    // object of the wrong class. Every frame checks it for every animator, so
    // the check is inline and a failure is reported apart.
    const PropertyInfo& GetPropertyFor(const Object* target) const
    {
        if (!binding || !target || !target->IsKindOf(binding->ownerClass))
            FailForTarget(target);
        return *binding->property;
    }
    void CopyBindingFrom(const Animator& other) { binding = other.binding; }

private:
    // The type of the values this animator's keys hold.
    virtual const std::type_info& GetValueType() const = 0;
    void Bind(const AnimatorBinding* newBinding, IArchive* source = nullptr);
    [[noreturn]] void FailForTarget(const Object* target) const;
    void FireKeyHookAt(AnimableObject* target, int frame);

    const AnimatorBinding* binding = nullptr;
};

template <>
inline constexpr const char* RegisteredClassName<Animator> = "Zobrel::Animator";

} // namespace Zobrel
