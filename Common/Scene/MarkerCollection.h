#pragma once

#include "Common/Objects/Collection.h"
#include "Common/Scene/Marker.h"
#include "Common/Scene/SceneEnumerations.h"

#include <string>

namespace Zobrel {

class Actor;

// The timeline markers of an actor ("Markers"), owned, in strictly increasing
// frame order: a marker that would break the order is fatal when stored.
// Empty slots (only a grown count makes them) are passed by everywhere.
class MarkerCollection : public Collection<MarkerCollection, Marker> {
public:
    explicit MarkerCollection(Actor* owner)
        : Collection(true)
        , owner(owner)
    {
    }
    ~MarkerCollection() override;

    Actor* GetOwner() const { return owner; }
    std::string DescribeAsOwner() const;
    // Each marker links back here, and the order check reads its neighbours.
    static constexpr bool ALWAYS_OWNS = true;

    Marker* FindByName(const std::string& name) const;
    // As FindByName; no match is fatal.
    Marker* FindByNameSafe(const std::string& name) const;
    // The first marker exactly at frame.
    Marker* FindForFrame(int frame) const;
    // Where a marker of that frame keeps the order: before the first marker
    // of a greater frame, or at the end.
    int FindInsertionPlace(const Marker* marker) const;
    // The first of "1", "2", ... that no marker is named.
    std::string GenerateMarkerName() const;
    // A new default marker appended at the end.
    Marker* Create(const std::string& name, int frame = 0, MarkerCommand command = MARKER_PLAY);
    // Copies of the source's markers in place of this collection's.
    void CopyFrom(const MarkerCollection& source);

    void OnItemAdded(int index);
    void OnItemRemoved(int index);

private:
    // The nearest marker before (step -1) or after (step 1) index, or null.
    Marker* NeighbourOf(int index, int step) const;

    Actor* owner;
};

} // namespace Zobrel
