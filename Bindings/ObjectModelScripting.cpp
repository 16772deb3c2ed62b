#include "Bindings/ObjectModelScripting.h"

namespace Zobrel {

ClassRegistry* GetClassRegistry() { return &ClassRegistry::GetInstance(); }

const ClassInfo* GetOwnerClass(const PropertyInfo* self) { return self->GetOwnerClass(); }

AnimatorCollection* GetAnimators(AnimableObject* self) { return &self->GetAnimators(); }

} // namespace Zobrel
