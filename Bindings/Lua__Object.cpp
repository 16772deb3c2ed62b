#include "Bindings/Lua__Object.h"

#include "Common/Objects/BusyHold.h"

namespace Zobrel {

void Lua__Object::ToLuaEnforceClassWrapper()
{
    // The script may delete the object from the look-up on.
    const BusyHold busy(this);
    instance_.CallMethod("ToLuaEnforceClassWrapper");
}

} // namespace Zobrel
