/*
 * Keeps an actor's child list consistent with the tree. Every store is checked first: the owner
 * must be a container, the child must have no parent, there must be no loop, and the depth must
 * stay within the limit. The Collection hooks then set or clear each child's parent. OnItemAdded
 * runs the parent check again after storing, so storing an actor that already has a parent is
 * fatal on both paths. Name lookups and ignored flags work on the stored per-item data value, and
 * AssignClones rebuilds the list from deep copies.
 */
#include "Common/Scene/ActorCollection.h"

#include "Common/Scene/Actor.h"
#include "Common/Scene/CollectionSearch.h"

namespace Zobrel {

ActorCollection::~ActorCollection()
{
    // No script runs from a destructor.
    const TreeChangeBatch silent;
    Clear();
}

void ActorCollection::Put(int index, Actor* item, int data)
{
    // Putting a child in its own place changes nothing.
    if (item && static_cast<uint32_t>(index) < static_cast<uint32_t>(GetCount()) && Get(index) == item)
        return Collection::Put(index, item, data);
    CheckChildToStore(item);
    Collection::Put(index, item, data);
}

Actor* ActorCollection::Add(Actor* item, int data)
{
    CheckChildToStore(item);
    return Collection::Add(item, data);
}

void ActorCollection::Insert(int index, Actor* item, int data)
{
    CheckChildToStore(item);
    Collection::Insert(index, item, data);
}

std::string ActorCollection::DescribeAsOwner() const
{
    return Sprintf("the actors of '%s'", owner->GetName().c_str());
}

std::string ActorCollection::DescribeRefusedChild(const Actor* item) const
{
    // Tested before the Contains case, which would also hold here because Contains starts its walk
    // at the owner itself.
    if (item == owner)
        return Sprintf("Actor '%s' can't be its own child", item->GetName().c_str());
    if (item->Contains(owner))
        return Sprintf("Actor '%s' can't be a child of '%s', which it contains", item->GetName().c_str(),
            owner->GetName().c_str());
    return owner->DescribeTooDeep(item);
}

void ActorCollection::CheckNewChild(const Actor* item) const
{
    if (!owner->IsCompound())
        PanicError(__FILE__, __LINE__, "Owner actor isn't a container");
    if (!item)
        return;
    if (item->GetParent())
        PanicError(__FILE__, __LINE__, "Actor already in collection");
    if (item->Contains(owner))
        PanicErrorString(__FILE__, __LINE__, DescribeRefusedChild(item));
}

void ActorCollection::CheckChildToStore(const Actor* item) const
{
    CheckNewChild(item);
    if (!item)
        return;
    // CheckNewChild has already made loops fatal, so a refusal that reaches this point comes from
    // the depth limit.
    const std::string refusal = DescribeRefusedChild(item);
    if (!refusal.empty())
        PanicErrorString(__FILE__, __LINE__, refusal);
}

void ActorCollection::OnItemAdded(int index)
{
    Actor* child = Get(index);
    // Checked again because the item is already stored when this hook runs; an empty slot gets no
    // parent.
    CheckNewChild(child);
    if (child)
        child->SetParent(owner);
}

void ActorCollection::OnItemRemoved(int index)
{
    if (Actor* child = Get(index))
        child->SetParent(nullptr);
}

void ActorCollection::ReleaseItem(int index)
{
    const TreeChangeBatch silent;
    Extract(index);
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
    // A copy's script class may change either collection: the walk reads the
    // counts at every step (the child being copied holds itself).
    SetCount(source.GetCount());
    int copied = 0;
    for (; copied < source.GetCount(); ++copied) {
        const Actor* original = source.Get(copied);
        const int data = source.GetItemData(copied);
        Actor* copy = original ? original->CloneRecursive() : nullptr;
        // A script may have shortened this collection since the last step, so it is grown back to
        // hold the index being copied.
        if (copied >= GetCount())
            SetCount(copied + 1);
        Put(copied, copy, data);
    }
    // Trims any slots past the last copy, in case the source shrank during the walk.
    SetCount(copied);
}

} // namespace Zobrel
