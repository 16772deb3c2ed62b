#include "Common/Objects/BusyHold.h"

#include "Common/Objects/LiveObjects.h"

namespace Zobrel::BusyHoldDetail {

void Release(Object* object)
{
    // Scripts that still name the object find it destroyed from now on; the
    // engine code holding it reads it through its own pointers.
    LiveObjects::Erase(object);
}

} // namespace Zobrel::BusyHoldDetail
