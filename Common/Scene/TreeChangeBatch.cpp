#include "Common/Scene/TreeChangeBatch.h"

#include "Common/Scene/Actor.h"
#include "Common/Scene/CallbackScope.h"

#include <algorithm>
#include <deque>

namespace Zobrel {

namespace {

    struct HeldChange {
        Actor* actor;
        uint8_t changes;
    };

    // Per thread: a scene a loader thread builds is its own tree.
    struct BatchState {
        int depth = 0;
        std::deque<HeldChange> held;
    };

    BatchState& State()
    {
        thread_local BatchState state;
        return state;
    }

    // The actor lives through its notification whatever the script deletes.
    void Deliver(Actor* actor, uint8_t changes)
    {
        CallbackScope running(actor);
        actor->HearPlaceChanged(changes);
    }

} // namespace

TreeChangeBatch::TreeChangeBatch() { ++State().depth; }

TreeChangeBatch::~TreeChangeBatch()
{
    BatchState& state = State();
    if (--state.depth == 0)
        state.held.clear();
}

void TreeChangeBatch::Finish()
{
    BatchState& state = State();
    if (state.depth != 1)
        return;
    while (!state.held.empty()) {
        const HeldChange next = state.held.front();
        state.held.pop_front();
        Deliver(next.actor, next.changes);
    }
}

void TreeChangeBatch::Notify(Actor* actor, Change change)
{
    BatchState& state = State();
    if (state.depth == 0)
        return Deliver(actor, change);
    // An actor moved twice in one change hears once.
    for (HeldChange& held : state.held) {
        if (held.actor == actor) {
            held.changes |= change;
            return;
        }
    }
    state.held.push_back(HeldChange { actor, change });
}

void TreeChangeBatch::Forget(const Actor* actor)
{
    std::deque<HeldChange>& held = State().held;
    if (held.empty())
        return;
    held.erase(std::remove_if(held.begin(), held.end(), [&](const HeldChange& h) { return h.actor == actor; }),
        held.end());
}

} // namespace Zobrel
