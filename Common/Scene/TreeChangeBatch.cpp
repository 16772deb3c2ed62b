#include "Common/Scene/TreeChangeBatch.h"

#include "Common/Scene/Actor.h"

#include <algorithm>
#include <deque>

namespace Zobrel {

namespace {

    struct HeldChange {
        Actor* actor;
        uint8_t changes;
    };

    // Main thread only, like the actors themselves (and every object and
    // busy hold, Common/Objects/LiveObjects.h). The count is plain data; the
    // list may go, at exit, before the last actors a static holds are
    // destroyed, which then notify nobody.
    int batchDepth = 0;
    bool heldGone = false;

    struct HeldChanges {
        std::deque<HeldChange> list;
        ~HeldChanges() { heldGone = true; }
    };

    std::deque<HeldChange>* Held()
    {
        if (heldGone)
            return nullptr;
        static HeldChanges held;
        return &held.list;
    }

    // The actor lives through its notification whatever the script deletes
    // (Common/Objects/BusyHold.h).
    void Deliver(Actor* actor, uint8_t changes)
    {
        const BusyHold busy(actor);
        actor->HearPlaceChanged(changes);
    }

} // namespace

TreeChangeBatch::TreeChangeBatch() { ++batchDepth; }

TreeChangeBatch::~TreeChangeBatch()
{
    if (--batchDepth == 0)
        Forget(nullptr);
}

void TreeChangeBatch::Finish()
{
    std::deque<HeldChange>* held = Held();
    if (batchDepth != 1 || !held)
        return;
    while (!held->empty()) {
        const HeldChange next = held->front();
        held->pop_front();
        Deliver(next.actor, next.changes);
    }
}

void TreeChangeBatch::Notify(Actor* actor, Change change)
{
    if (batchDepth == 0)
        return Deliver(actor, change);
    std::deque<HeldChange>* held = Held();
    if (!held)
        return;
    // An actor moved twice in one change hears once.
    for (HeldChange& h : *held) {
        if (h.actor == actor) {
            h.changes |= change;
            return;
        }
    }
    held->push_back(HeldChange { actor, change });
}

void TreeChangeBatch::Forget(const Actor* actor)
{
    std::deque<HeldChange>* held = Held();
    if (!held || held->empty())
        return;
    if (!actor)
        return held->clear();
    held->erase(std::remove_if(held->begin(), held->end(), [&](const HeldChange& h) { return h.actor == actor; }),
        held->end());
}

} // namespace Zobrel
