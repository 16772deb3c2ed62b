#pragma once

#include "Common/Animation/AnimableObject.h"
#include "Common/Animation/AnimatorRegistry.h"
#include "Common/Animation/TypedAnimator.h"
#include "Common/Objects/PropertyRegistration.h"

#include <string>
#include <type_traits>

namespace Zobrel {

// Registers a property of C like any other and enters it into the animator
// registry, driven by TypedAnimator<T> and, when given, with a key hook.
template <class C, class T>
void RegisterAnimatableProperty(const std::string& name, T (C::*getter)() const,
    std::type_identity_t<void (C::*)(T)> setter, AnimatorKeyHook hook = nullptr)
{
    RegisterProperty<C, T>(name, getter, setter, 0);
    const PropertyInfo* property = C::GetClassInfo()->GetProperty(name, false);
    AnimatorRegistry::GetInstance().Register(property, TypedAnimator<T>::GetClassInfo(), hook);
}

// For a property that is no longer used: archived animators of it can still
// be read (and are then dropped by the collection that reads them).
template <class C, class T>
void RegisterObsoleteAnimatableProperty(const std::string& name, T (C::*getter)() const,
    std::type_identity_t<void (C::*)(T)> setter)
{
    RegisterProperty<C, T>(name, getter, setter, PROPERTY_OBSOLETE);
    const PropertyInfo* property = C::GetClassInfo()->GetObsoleteProperty(name, false);
    AnimatorRegistry::GetInstance().Register(property, TypedAnimator<T>::GetClassInfo(), nullptr);
}

} // namespace Zobrel
