#pragma once

#include "Common/Objects/BusyHold.h"
#include "Common/Objects/Collection.h"
#include "Common/Scene/TreeChangeBatch.h"

#include <algorithm>
#include <string>

namespace Zobrel {

class Actor;

// The children of an actor ("Actors"). It owns them and keeps the tree
// consistent: a child stored here has the owner as its parent, and only a
// compound owner takes children. The value beside each child is its ignored
// flag: an ignored child stays owned but the per-frame walks pass it by.
// Empty slots (only a grown count makes them) are passed by everywhere.
class ActorCollection : public Collection<ActorCollection, Actor> {
public:
    // The walks' default for the child ahead: nothing.
    struct NothingAhead {
        void operator()(const Actor*) const {}
    };

    explicit ActorCollection(Actor* owner)
        : Collection(true)
        , owner(owner)
    {
    }
    ~ActorCollection() override;

    Actor* GetOwner() const { return owner; }
    std::string DescribeAsOwner() const;
    // A deleted child leaves its parent's list (Actor's destructor).
    static constexpr bool ITEMS_LEAVE_WHEN_DELETED = true;

    // The template's stores, checked before anything changes: a replaced
    // item is deleted before the hook runs, and may be the new item's
    // ancestor.
    void Put(int index, Actor* item, int data = 0);
    Actor* Add(Actor* item, int data = 0);
    void Insert(int index, Actor* item, int data = 0);
    // Why the owner can't take the actor as a child: it is the owner itself
    // or one of the owner's ancestors, so the tree would become a loop, or
    // the tree would become deeper than Actor::MAX_TREE_DEPTH. Empty when it
    // can.
    std::string DescribeRefusedChild(const Actor* item) const;

    // The first child of exactly that name, ignored children included.
    Actor* FindByName(const std::string& name) const;
    // As FindByName; no match is fatal.
    Actor* FindByNameSafe(const std::string& name) const;

    void SetIgnored(int index, bool ignored) { SetItemData(index, ignored ? 1 : 0); }
    bool IsIgnored(int index) const { return GetItemData(index) != 0; }
    void SetIgnoredByName(const std::string& name, bool ignored);

    // Deep copies of the source's children, of their classes and in their
    // order, each with its ignored flag; the previous children are deleted.
    void AssignClones(const ActorCollection& source);

    // Calls action(child) on every child that is not ignored, from the first
    // to the last. A child that a callback removes meanwhile shortens the
    // walk rather than ending it out of bounds. Every walk holds the child it
    // is in (Common/Objects/BusyHold.h): deleted meanwhile, it is freed once
    // the walk has left it.
    template <class Action>
    void ForEachActive(Action action) const
    {
        for (int i = 0; i < GetCount(); ++i) {
            if (Actor* child = GetActive(i)) {
                const BusyHold busy(child);
                action(child);
            }
        }
    }
    // The same from the last child to the first. Before each call,
    // ahead(next) is handed the child the walk meets next (or null), so that
    // a per-frame walk can ask the cache for it while this one is at work.
    template <class Action, class Ahead = NothingAhead>
    void ForEachActiveReversed(Action action, Ahead ahead = {}) const
    {
        for (int i = GetCount() - 1; i >= 0; i = std::min(i, GetCount()) - 1) {
            if (Actor* child = GetActive(i)) {
                ahead(i > 0 ? Get(i - 1) : nullptr);
                const BusyHold busy(child);
                action(child);
            }
        }
    }
    // Every child that is there, ignored ones included.
    template <class Action>
    void ForEachPresent(Action action) const
    {
        for (int i = 0; i < GetCount(); ++i) {
            if (Actor* child = Get(i)) {
                const BusyHold busy(child);
                action(child);
            }
        }
    }

    // The child at index unless the slot is empty or the child ignored.
    Actor* GetActive(int index) const { return GetItemData(index) == 0 ? Get(index) : nullptr; }

    // The children hear they moved when the operation that moved them is done.
    using ChangeScope = TreeChangeBatch;
    void OnItemAdded(int index);
    void OnItemRemoved(int index);
    // Only a deleted child is released by its owner record: like one being
    // destroyed, it leaves without a word, and so do its descendants.
    void ReleaseItem(int index);

private:
    // Fatal when the item can't become a child here (a container owner, an
    // actor without a parent, no loop); before it is stored, also when the
    // tree would grow too deep.
    void CheckNewChild(const Actor* item) const;
    void CheckChildToStore(const Actor* item) const;

    Actor* owner;
};

} // namespace Zobrel
