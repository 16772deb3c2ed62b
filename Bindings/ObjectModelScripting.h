#pragma once

#include "Bindings/CollectionScripting.h"
#include "Bindings/MemberValues.h"
#include "Bindings/ToluaHelpers.h"
#include "Common/Animation/AnimableObject.h"
#include "Common/Animation/Animator.h"
#include "Common/Animation/AnimatorCollection.h"
#include "Common/Objects/ClassInfo.h"
#include "Common/Objects/ClassRegistry.h"
#include "Common/Objects/ObjectCollection.h"
#include "Common/Objects/PropertyInfo.h"
#include "Common/Objects/TypedPropertyInfo.h"

#include <string>
#include <utility>

// The object model and animation classes as scripts see them, where the
// engine's shape differs.

namespace Zobrel {

// The typed property descriptors by the names scripts know.
using IntPropertyInfo = TypedPropertyInfo<int>;
using BoolPropertyInfo = TypedPropertyInfo<bool>;
using FloatPropertyInfo = TypedPropertyInfo<float>;
using StringPropertyInfo = TypedPropertyInfo<std::string>;

ClassRegistry* GetClassRegistry();

// A property is read and written only on an object of its owner class (or
// one derived from it): anything else is a script error, not an object of
// the wrong class handed to the descriptor.
void CheckPropertyTarget(lua_State* L, const PropertyInfo* property, const Object* object);

template <class T>
T GetPropertyValue(const TypedPropertyInfo<T>* self, lua_State* L, const Object* object)
{
    CheckPropertyTarget(L, self, object);
    return self->GetValue(object);
}

template <class T>
void SetPropertyValue(const TypedPropertyInfo<T>* self, lua_State* L, Object* object, T value)
{
    CheckPropertyTarget(L, self, object);
    self->SetValue(object, std::move(value));
}

// OverrideClassInfo: only the object's own engine class, or a script class
// whose nearest engine class it is; any other class would have its
// properties written into an object without them, a script error.
void OverrideObjectClass(Object* self, lua_State* L, ClassInfo* info);

// Read-only to scripts.
const ClassInfo* GetOwnerClass(const PropertyInfo* self);

AnimatorCollection* GetAnimators(AnimableObject* self);
// Set: an animator that has an owner is refused, as by Add.
void SetAnimator(AnimatorCollection* self, lua_State* L, const std::string& propertyName, Animator* animator);
inline Object* OwnerOf(const AnimatorCollection* collection) { return collection->GetOwner(); }

// A class made by a script: no factory, no registration function, not
// abstract; it takes over its name's registry entry. Unlike the engine's
// records, the script may destroy it.
template <>
struct ScriptConstruction<ClassInfo> {
    static ClassInfo* New(const std::string& name, ClassInfo* base)
    {
        return new ClassInfo(name, base, nullptr, nullptr, false);
    }
};

} // namespace Zobrel
