/*
 * Registers a visual's ControlClass property for reflection and makes each new visual compound.
 */
#include "Common/Actors/Visual.h"

#include "Common/Objects/PropertyRegistration.h"

namespace Zobrel {

void Visual::RegisterProperties()
{
    RegisterProperty<Visual, std::string>("ControlClass", &Visual::GetControlClass, &Visual::SetControlClass);
}

Visual::Visual() { SetCompound(true); }

Visual::~Visual() = default;

} // namespace Zobrel
