#pragma once

#include "Common/Animation/AnimatorBinding.h"

#include <cstddef>
#include <map>

namespace Zobrel {

// The process-wide table of animatable properties, keyed by the identity of
// their property descriptors. Filled while classes register at start-up and
// only read afterwards; entries are never removed, because animators keep the
// addresses of their bindings.
class AnimatorRegistry {
public:
    // Made on first use, which may come from inside a class registration.
    static AnimatorRegistry& GetInstance();

    // A second registration of the same property overwrites its entry in place,
    // so animators bound earlier see the new values. Reads only the property's
    // owner class: the animator class may not be constructed yet.
    AnimatorBinding* Register(const PropertyInfo* property, ClassInfo* animatorClass, AnimatorKeyHook hook);

    // Null when the property is not animatable.
    const AnimatorBinding* Find(const PropertyInfo* property) const;
    // As Find; a property without a binding is fatal "Object not found".
    const AnimatorBinding& Get(const PropertyInfo* property) const;

    size_t GetBindingCount() const { return bindings.size(); }

private:
    AnimatorRegistry() = default;

    std::map<const PropertyInfo*, AnimatorBinding> bindings;
};

} // namespace Zobrel
