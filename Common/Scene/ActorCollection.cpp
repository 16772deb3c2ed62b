#include "Common/Scene/ActorCollection.h"

#include "Common/Scene/Actor.h"
#include "Common/Scene/CollectionSearch.h"

namespace Zobrel {

ActorCollection::~ActorCollection() { Clear(); }

void ActorCollection::OnItemAdded(int index)
{
    if (!owner->IsCompound())
        PanicError(__FILE__, __LINE__, "Owner actor isn't a container");
    Actor* child = Get(index);
    if (!child)
        return;
    if (child->GetParent())
        PanicError(__FILE__, __LINE__, "Actor already in collection");
    child->SetParent(owner);
}

void ActorCollection::OnItemRemoved(int index)
{
    if (Actor* child = Get(index))
        child->SetParent(nullptr);
}

Actor* ActorCollection::FindByName(const std::string& name) const
{
    return FindFirstItem(*this, [&](const Actor& child) { return child.GetName() == name; });
}

Actor* ActorCollection::FindByNameSafe(const std::string& name) const
{
    return FindByNameOrDie(*this, name, __FILE__, __LINE__);
}

void ActorCollection::SetIgnoredByName(const std::string& name, bool ignored)
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const Actor* child = Get(i);
        if (child && child->GetName() == name)
            SetIgnored(i, ignored);
    }
}

void ActorCollection::AssignClones(const ActorCollection& source)
{
    const int count = source.GetCount();
    SetCount(count);
    for (int i = 0; i < count; ++i) {
        const Actor* original = source.Get(i);
        Put(i, original ? original->CloneRecursive() : nullptr, source.GetItemData(i));
    }
}

} // namespace Zobrel
