/*
 * Keeps the markers of a collection in strictly increasing frame order, a rule checked at every
 * add. Each added marker gets this collection as its owner, and a removed one loses it. Lookups by
 * name, frame or insertion place scan the slots from the start and skip empty ones.
 */
#include "Common/Scene/MarkerCollection.h"

#include "Common/Core/Strings.h"
#include "Common/Scene/Actor.h"
#include "Common/Scene/CollectionSearch.h"
#include "Common/Scene/Marker.h"

namespace Zobrel {

MarkerCollection::~MarkerCollection() { Clear(); }

std::string MarkerCollection::DescribeAsOwner() const
{
    return Sprintf("the markers of '%s'", owner->GetName().c_str());
}

Marker* MarkerCollection::NeighbourOf(int index, int step) const
{
    // Steps by +1 or -1 from the index and skips empty slots, returning null past either end.
    for (int i = index + step; i >= 0 && i < GetCount(); i += step) {
        if (Marker* marker = Get(i))
            return marker;
    }
    return nullptr;
}

void MarkerCollection::OnItemAdded(int index)
{
    Marker* marker = Get(index);
    if (!marker)
        return;
    const Marker* next = NeighbourOf(index, 1);
    const Marker* previous = NeighbourOf(index, -1);
    // If the nearest markers sit at frames 10 and 20, a marker at 15 is accepted and one at 10 or
    // 20 is fatal, so two markers can never share a frame.
    if ((next && marker->GetFrame() >= next->GetFrame()) || (previous && marker->GetFrame() <= previous->GetFrame()))
        PanicError(__FILE__, __LINE__, "Markers must be inserted in frame order");
    marker->SetOwner(this);
}

void MarkerCollection::OnItemRemoved(int index)
{
    if (Marker* marker = Get(index))
        marker->SetOwner(nullptr);
}

Marker* MarkerCollection::FindByName(const std::string& name) const
{
    return FindFirstItem(*this, [&](const Marker& marker) { return marker.GetNameRef() == name; });
}

Marker* MarkerCollection::FindByNameSafe(const std::string& name) const
{
    return FindByNameOrDie(*this, name, __FILE__, __LINE__);
}

Marker* MarkerCollection::FindForFrame(int frame) const
{
    return FindFirstItem(*this, [&](const Marker& marker) { return marker.GetFrame() == frame; });
}

int MarkerCollection::FindInsertionPlace(const Marker* marker) const
{
    const Marker* later
        = FindFirstItem(*this, [&](const Marker& placed) { return placed.GetFrame() > marker->GetFrame(); });
    // The place is before the first marker with a later frame, or at the end if none has one.
    return later ? IndexOf(later) : GetCount();
}

std::string MarkerCollection::GenerateMarkerName() const
{
    // Tries "1", "2" and so on, and returns the first name that no marker uses.
    for (int number = 1;; ++number) {
        std::string name = Sprintf("%i", number);
        if (!FindByName(name))
            return name;
    }
}

Marker* MarkerCollection::Create(const std::string& name, int frame, MarkerCommand command)
{
    Marker* marker = new Marker();
    marker->SetName(name);
    marker->SetFrame(frame);
    marker->SetCommand(command);
    return Add(marker);
}

void MarkerCollection::CopyFrom(const MarkerCollection& source)
{
    Clear();
    // Copies are added in the source's order, which already satisfies the frame-order check.
    const int count = source.GetCount();
    for (int i = 0; i < count; ++i) {
        if (const Marker* marker = source.Get(i))
            Add(new Marker(*marker));
    }
}

} // namespace Zobrel
