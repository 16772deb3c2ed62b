/*
 * Copies a marker's fields into a new, unowned marker and registers the marker's properties. Clone
 * relies on the copy constructor.
 */
#include "Common/Scene/Marker.h"

#include "Common/Objects/PropertyRegistration.h"

namespace Zobrel {

// The owner stays null. OnItemAdded sets it once the copy is added to a collection.
Marker::Marker(const Marker& other)
    : easeParameters(other.easeParameters)
    , easeInterpolation(other.easeInterpolation)
    , command(other.command)
    , otherMarkerName(other.otherMarkerName)
    , frame(other.frame)
    , name(other.name)
{
}

void Marker::RegisterProperties()
{
    RegisterProperty<Marker, std::string>("Name", &Marker::GetName, &Marker::SetName);
    RegisterProperty<Marker, int>("Frame", &Marker::GetFrame, &Marker::SetFrame);
    RegisterProperty<Marker, bool>("EaseInterpolation", &Marker::GetEaseInterpolation, &Marker::SetEaseInterpolation);
    RegisterProperty<Marker, MarkerCommand>("Command", &Marker::GetCommand, &Marker::SetCommand);
    RegisterProperty<Marker, std::string>("OtherMarkerName", &Marker::GetOtherMarkerName, &Marker::SetOtherMarkerName);
    RegisterProperty<Marker, EaseParameters>("EaseParameters", &Marker::GetEaseParameters, &Marker::SetEaseParameters);
}

} // namespace Zobrel
