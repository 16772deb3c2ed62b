#include "Bindings/ObjectModelScripting.h"

#include <lua.hpp>

namespace Zobrel {

ClassRegistry* GetClassRegistry() { return &ClassRegistry::GetInstance(); }

void CheckPropertyTarget(lua_State* L, const PropertyInfo* property, const Object* object)
{
    const ClassInfo* owner = property->GetOwnerClass();
    if (owner && !object->IsKindOf(owner))
        luaL_error(L, "%s has no property '%s'", object->GetClassName().c_str(), property->GetName().c_str());
}

const ClassInfo* GetOwnerClass(const PropertyInfo* self) { return self->GetOwnerClass(); }

AnimatorCollection* GetAnimators(AnimableObject* self) { return &self->GetAnimators(); }

} // namespace Zobrel
