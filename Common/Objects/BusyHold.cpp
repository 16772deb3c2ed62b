#include "Common/Objects/BusyHold.h"

#include "Common/Objects/LiveObjects.h"
#include "Common/Objects/Object.h"
#include "Common/Objects/ObjectOwner.h"

namespace Zobrel::BusyHoldDetail {

void Withdraw(Object* object)
{
    // Scripts that still name the object find it destroyed from now on; the
    // engine code holding it reads it through its own pointers.
    LiveObjects::Erase(object);
    // Nothing else finds it either: an owner that lets deleted things go
    // (a child actor's parent) takes it out now, not when it is freed.
    if (object->GetOwnerRecord().LeavesWhenDeleted())
        object->GetOwnerRecord().Release(object);
}

} // namespace Zobrel::BusyHoldDetail
