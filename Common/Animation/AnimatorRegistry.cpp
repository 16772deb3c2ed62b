/*
 * Implements the registry singleton: one instance is made on the first call, Register fills a map
 * entry keyed by the descriptor's address, and Find and Get read it back.
 */
#include "Common/Animation/AnimatorRegistry.h"

#include "Common/Core/Fatal.h"
#include "Common/Objects/PropertyInfo.h"

namespace Zobrel {

AnimatorRegistry& AnimatorRegistry::GetInstance()
{
    static AnimatorRegistry registry;
    return registry;
}

AnimatorBinding* AnimatorRegistry::Register(const PropertyInfo* property, ClassInfo* animatorClass,
    AnimatorKeyHook hook)
{
    // operator[] creates the entry on the first registration and reuses it afterwards; map nodes
    // never move, so returned pointers outlive later insertions.
    AnimatorBinding& binding = bindings[property];
    binding.animatorClass = animatorClass;
    binding.ownerClass = property->GetOwnerClass();
    binding.property = property;
    binding.hook = hook;
    return &binding;
}

const AnimatorBinding* AnimatorRegistry::Find(const PropertyInfo* property) const
{
    const auto entry = bindings.find(property);
    return entry == bindings.end() ? nullptr : &entry->second;
}

const AnimatorBinding& AnimatorRegistry::Get(const PropertyInfo* property) const
{
    const AnimatorBinding* binding = Find(property);
    if (!binding)
        PanicError(__FILE__, __LINE__, "Object not found");
    return *binding;
}

} // namespace Zobrel
