#include "Common/Objects/ObjectOwner.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/Objects/BusyHold.h"
#include "Common/Objects/Object.h"

namespace Zobrel {

std::string OwnerRecord::DescribeOwner() const { return type ? type->describe(holder) : std::string(); }

void OwnerRecord::Take(const OwnerType& newType, void* newHolder, void* owned, const char* what)
{
    if (IsEngineHeld())
        PanicErrorString(__FILE__, __LINE__, std::string(what) + " already has an owner: " + DescribeOwner());
    // Lua lets go of what another owner takes.
    Release(owned);
    type = &newType;
    holder = newHolder;
}

void OwnerRecord::Release(void* owned)
{
    if (!type)
        return;
    const OwnerType* held = type;
    void* heldBy = holder;
    Clear();
    held->release(heldBy, owned);
}

std::string DescribeOwnerRefusal(const Object* object)
{
    if (!object || !object->GetOwnerRecord().IsEngineHeld())
        return std::string();
    return Sprintf("%s (object %d) already has an owner: %s", object->GetClassName().c_str(), object->GetObjectId(),
        object->GetOwnerRecord().DescribeOwner().c_str());
}

void ReleaseFromOwner(Object* object)
{
    if (object)
        object->GetOwnerRecord().Release(object);
}

namespace {

    std::string DescribeEngineInstance(const void*) { return "an instance the engine is working with"; }

    // The slot forgets the object; it is no longer the engine's to delete.
    void ReleaseEngineInstance(void* slot, void*) { *static_cast<Object**>(slot) = nullptr; }

    const OwnerType ENGINE_INSTANCE { OwnerKind::ENGINE_SLOT, &DescribeEngineInstance, &ReleaseEngineInstance };

} // namespace

namespace {

    std::string DescribeEngineCopy(const void*) { return "a copy the engine keeps"; }

    // Its keeper frees it; nothing else lets it go.
    void ReleaseEngineCopy(void*, void*) {}

    const OwnerType ENGINE_COPY { OwnerKind::ENGINE_SLOT, &DescribeEngineCopy, &ReleaseEngineCopy };

} // namespace

void KeepAsEngineCopy(Object* copy)
{
    if (copy)
        copy->GetOwnerRecord().Take(ENGINE_COPY, copy, copy, copy->GetClassName().c_str());
}

EngineInstance::EngineInstance(Object* made)
    : object(made)
{
    if (object)
        object->GetOwnerRecord().Take(ENGINE_INSTANCE, &object, object, object->GetClassName().c_str());
}

EngineInstance::~EngineInstance()
{
    if (object && object->GetOwnerRecord().IsHeldBy(&object)) {
        object->GetOwnerRecord().Clear();
        DeleteWhenIdle(object);
    }
}

Object* EngineInstance::Release()
{
    Object* released = object;
    if (released && released->GetOwnerRecord().IsHeldBy(&object))
        released->GetOwnerRecord().Clear();
    else
        released = nullptr;
    object = nullptr;
    return released;
}

} // namespace Zobrel
