/*
 * Implements the owner record's take and release, and the one owner type that all engine slots
 * share. A take is fatal while an engine owner holds the thing. A release forgets the owner before
 * calling it back.
 */
#include "Common/Objects/ObjectOwner.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/Objects/Object.h"

namespace Zobrel {

std::string OwnerRecord::DescribeOwner() const { return type ? type->describe(holder) : std::string(); }

void OwnerRecord::Take(const OwnerType& newType, void* newHolder, void* owned, const char* what)
{
    if (IsEngineHeld())
        PanicErrorString(__FILE__, __LINE__, std::string(what) + " already has an owner: " + DescribeOwner());
    // Lua releases what another owner takes.
    Release(owned);
    type = &newType;
    holder = newHolder;
}

void OwnerRecord::Release(void* owned)
{
    if (!type)
        return;
    // These are copied before Disown clears them, so the record already names nobody when the
    // holder's release runs.
    const OwnerType* held = type;
    void* heldBy = holder;
    Disown();
    held->release(heldBy, owned);
}

std::string DescribeOwnerRefusal(const Object* object)
{
    // Lua's claim, or no owner at all, gives no refusal, the same test Take uses.
    if (!object || !object->GetOwnerRecord().IsEngineHeld())
        return std::string();
    return Sprintf("%s (object %d) already has an owner: %s", object->GetClassName().c_str(), object->GetObjectId(),
        object->GetOwnerRecord().DescribeOwner().c_str());
}

// The holder passed to these functions is always the slot itself.
const OwnerType EngineSlotBase::OWNER_TYPE { OwnerKind::ENGINE_SLOT, &EngineSlotBase::Describe, &EngineSlotBase::ReleaseHeld };

std::string EngineSlotBase::Describe(const void* slot) { return static_cast<const EngineSlotBase*>(slot)->name; }

// The thing left the slot: it is no longer the engine's to free.
void EngineSlotBase::ReleaseHeld(void* slot, void*) { static_cast<EngineSlotBase*>(slot)->held = nullptr; }

} // namespace Zobrel
