/*
 * Registers Object, the root reflected class, through RegisterClasses.
 */
#include "Common/Objects/ObjectClasses.h"

#include "Common/Objects/Object.h"

namespace Zobrel {

void RegisterObjectClasses()
{
    RegisterClasses<Object>();
}

} // namespace Zobrel
