/*
 * Script wrappers over the object model that either forward to the engine or first check their
 * arguments, raising a Lua error before the engine sees a bad one.
 */
#include "Bindings/ObjectModelScripting.h"

#include "Bindings/Lua__ClassInfo.h"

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

void OverrideObjectClass(Object* self, lua_State* L, ClassInfo* info)
{
    // Both sides go through EngineClassOf, so a script class is accepted only when it resolves to
    // the object's own engine class; a missing own class prints "?".
    const ClassInfo* own = EngineClassOf(self->classInfo);
    if (!info || EngineClassOf(info) != own)
        luaL_error(L, "OverrideClassInfo: a %s can't take the class %s", own ? own->GetClassName().c_str() : "?",
            info ? info->GetClassName().c_str() : "nil");
    self->OverrideClassInfo(info);
}

void SetAnimator(AnimatorCollection* self, lua_State* L, const std::string& propertyName, Animator* animator)
{
    CheckMayStore(L, self, animator, "Set");
    self->Set(propertyName, animator);
}

} // namespace Zobrel
