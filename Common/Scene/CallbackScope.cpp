#include "Common/Scene/CallbackScope.h"

#include "Common/Scene/Actor.h"

#include <vector>

namespace Zobrel {

namespace {

    // Innermost last. Callbacks nest only a few deep, so a search is short,
    // and with none running the test is one comparison.
    std::vector<const Actor*>& RunningActors()
    {
        static std::vector<const Actor*> actors;
        return actors;
    }

} // namespace

CallbackScope::CallbackScope(const Actor* actor) { RunningActors().push_back(actor); }

CallbackScope::~CallbackScope() { RunningActors().pop_back(); }

bool CallbackScope::IsBusy(const Actor* subtree)
{
    for (const Actor* running : RunningActors()) {
        if (subtree->Contains(running))
            return true;
    }
    return false;
}

void DeleteAfterCallbacks(Actor* actor)
{
    if (!actor)
        return;
    if (!CallbackScope::IsBusy(actor)) {
        delete actor;
        return;
    }
    if (Actor* parent = actor->GetParent()) {
        ActorCollection& siblings = parent->GetActors();
        const int index = siblings.IndexOf(actor);
        if (index >= 0)
            siblings.Extract(index);
    }
    actor->Kill();
}

} // namespace Zobrel
