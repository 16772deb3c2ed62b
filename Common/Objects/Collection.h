#pragma once

#include "Common/Core/Fatal.h"
#include "Common/Objects/BusyHold.h"
#include "Common/Objects/LiveObjects.h"
#include "Common/Objects/ObjectOwner.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace Zobrel {

// An ordered array of item pointers, each with a small per-item value. An
// owning collection deletes every item it drops (replaced by Put, removed by
// Remove, cut off by SetCount, or still held when cleared or destroyed),
// exactly once, and always through DeleteWhenIdle: an item that engine code
// works on goes when that work ends (Common/Objects/BusyHold.h), whichever
// of these paths dropped it. Extract hands an item out without deleting it.
// An owning collection of engine objects is their owner in their owner
// records (Common/Objects/ObjectOwner.h): storing an object that has another
// owner is fatal, so the script interface checks DescribeOwnerRefusal first.
// A collection of engine objects that does not own them only refers to
// them: an item deleted elsewhere reads as an empty slot (by the id it had
// when stored, so a new object at its address is not taken for it), and is
// never read.
//
// A collection carries a busy mark of its own: code that walks it while
// script code runs (the archive reader and writer) holds it, so that one a
// script drops meanwhile is freed when the walk is done.
//
// The concrete class Derived learns of every change through two hooks it may
// declare (publicly), which the operations call directly:
//   OnItemAdded(index)    after an item is stored at index;
//   OnItemRemoved(index)  before an item leaves index, while it is still
//                         alive and in place (for a null item only through
//                         Extract and Remove);
// and a type ChangeScope, made around every operation that adds or drops
// items, whose Finish() runs once the collection is whole again, as the
// operation's last use of it (by default nothing): what the hooks set off
// may wait for it. It may also say how its owner records release an item
// (ReleaseItem) and name itself in refusals (DescribeAsOwner).
// A Derived with hooks clears itself in its own destructor, so that its hooks
// still see a whole object; the collection's destructor drops what is left
// without hooks.
template <class Derived, class Item>
class Collection {
public:
    using ItemType = Item;

    struct Entry {
        Item* item;
        int32_t data;
        // The object id of an engine object item when it was stored (in what
        // would be padding): what tells a referred item that was deleted.
        int32_t itemId;
    };

    // Counts stay representable as int, the index type of every caller.
    static constexpr uint32_t MAX_COUNT = 0x7FFFFFFF;

    explicit Collection(bool ownsObjects)
        : ownsObjects(ownsObjects)
    {
    }
    virtual ~Collection() { DropAllWithoutHooks(); }
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;

    int GetCount() const { return static_cast<int>(count); }
    // Entries allocated: none until the first growth, then 8, then x1.5.
    int GetCapacity() const { return static_cast<int>(capacity); }
    bool IsEmpty() const { return count == 0; }
    bool GetOwnsObjects() const { return ownsObjects; }
    // Changes what happens to items dropped later; an owning collection
    // takes the items it holds, a collection that stops owning lets them go.
    void SetOwnsObjects(bool owns);

    // How an owner refusal names this collection; a Derived may say more.
    std::string DescribeAsOwner() const { return "an object collection"; }
    // Whether a script may delete an item, which then leaves the collection.
    static constexpr bool ITEMS_LEAVE_WHEN_DELETED = false;
    // Whether the collection keeps owning its items (ownsObjects can't become
    // false): its hooks and look-ups read every item it holds, and an item
    // given up would be anyone's to delete under it.
    static constexpr bool ALWAYS_OWNS = false;
    // Why ownsObjects can't become `owns`; empty when it can.
    std::string DescribeRefusedOwnsObjects(bool owns) const
    {
        if (owns || !Derived::ALWAYS_OWNS)
            return std::string();
        return static_cast<const Derived*>(this)->DescribeAsOwner() + " always own what they hold";
    }

    Item* operator[](int index) const
    {
        CheckIndex(index, __LINE__);
        return ItemOf(items[index]);
    }
    Item* Get(int index) const
    {
        CheckIndex(index, __LINE__);
        return ItemOf(items[index]);
    }
    int GetItemData(int index) const
    {
        CheckIndex(index, __LINE__);
        return items[index].data;
    }
    void SetItemData(int index, int data)
    {
        CheckIndex(index, __LINE__);
        items[index].data = data;
    }
    Item* GetFirst() const
    {
        CheckIndex(0, __LINE__);
        return ItemOf(items[0]);
    }
    Item* GetLast() const
    {
        CheckIndex(0, __LINE__);
        return ItemOf(items[count - 1]);
    }

    void Put(int index, Item* item, int data = 0);
    Item* Add(Item* item, int data = 0);
    // Before the entry at index; index == count appends.
    void Insert(int index, Item* item, int data = 0);
    // Shrinking drops items (hooks run, owned items are deleted); growing adds
    // null items without any hook.
    void SetCount(uint32_t newCount);
    void Clear() { SetCount(0); }

    // Of the first entry holding that very pointer (null included), or -1.
    int IndexOf(const Item* item) const;
    bool Exists(const Item* item) const { return IndexOf(item) >= 0; }

    // The item leaves without being deleted; the caller owns it.
    Item* Extract(int index);
    Item* Extract(Item* item) { return Extract(IndexOfExisting(item, __LINE__)); }
    void Remove(int index);
    void Remove(Item* item) { Remove(IndexOfExisting(item, __LINE__)); }

    // The hooks of a collection that declares none.
    struct ChangeScope {
        void Finish() {}
    };
    void OnItemAdded(int) {}
    void OnItemRemoved(int) {}
    // The owner record releases the item at index (OwnerRecord::Release).
    void ReleaseItem(int index) { Extract(index); }

    // Whether a walk holds the collection (Common/Objects/BusyHold.h).
    BusyMark& GetBusyMark() const { return busyMark; }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }

    // Asked only inside the members: Item may be incomplete where the class
    // is declared.
    static constexpr bool ItemsAreObjects() { return std::is_base_of_v<Object, Item>; }
    static Entry MakeEntry(Item* item, int data)
    {
        if constexpr (ItemsAreObjects())
            return Entry { item, data, item ? item->GetObjectId() : 0 };
        else
            return Entry { item, data, 0 };
    }
    // The item, or null for one that was deleted while only referred to.
    // Items that leave when deleted (child actors) are never referred to
    // after they went, and a collection that always owns never only refers:
    // their reads, inside every walk of the tree, ask nothing.
    Item* ItemOf(const Entry& entry) const
    {
        if constexpr (ItemsAreObjects() && !Derived::ITEMS_LEAVE_WHEN_DELETED && !Derived::ALWAYS_OWNS) {
            if (!ownsObjects) [[unlikely]]
                return ReferredItem(entry);
        }
        return entry.item;
    }
    [[gnu::noinline]] static Item* ReferredItem(const Entry& entry)
    {
        return entry.item && LiveObjects::FindId(entry.item) != entry.itemId ? nullptr : entry.item;
    }
    static std::string DescribeHolder(const void* holder)
    {
        return static_cast<const Derived*>(holder)->DescribeAsOwner();
    }
    static void ReleaseHeld(void* holder, void* owned)
    {
        Derived& self = *static_cast<Derived*>(holder);
        const int index = self.IndexOf(static_cast<Item*>(owned));
        if (index >= 0)
            self.ReleaseItem(index);
    }
    static inline const OwnerType OWNER_TYPE {
        OwnerKind::COLLECTION, &DescribeHolder, &ReleaseHeld, Derived::ITEMS_LEAVE_WHEN_DELETED
    };
    // The owner records of what an owning collection stores and drops.
    void Claim(Item* item)
    {
        if constexpr (ItemsAreObjects()) {
            if (ownsObjects && item)
                item->GetOwnerRecord().Take(OWNER_TYPE, this, item, item->GetClassName().c_str());
        }
    }
    // A collection that does not own its items only refers to them: one may
    // be freed already, and is never read.
    void Disown(Item* item)
    {
        if constexpr (ItemsAreObjects()) {
            if (ownsObjects && item && item->GetOwnerRecord().IsHeldBy(this))
                item->GetOwnerRecord().Disown();
        }
    }
    // The owner record disowns an owned item that left; an object that
    // engine code still works on goes when that work ends.
    void DeleteDropped(Item* item)
    {
        Disown(item);
        if constexpr (ItemsAreObjects())
            DeleteWhenIdle(item);
        else
            delete item;
    }
    void CheckIndex(int index, int line) const
    {
        if (static_cast<uint32_t>(index) >= count)
            PanicError(__FILE__, line, "Index out of bounds");
    }
    int IndexOfExisting(const Item* item, int line) const;
    void Grow(uint32_t newCount);
    void Shrink(uint32_t newCount);
    void Reallocate(uint32_t newCapacity);
    // Closes the gap at index; the last entry becomes zero.
    void CloseGap(int index);
    void DropAllWithoutHooks();

    Entry* items = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    bool ownsObjects;
    mutable BusyMark busyMark;
};

template <class Derived, class Item>
void Collection<Derived, Item>::Put(int index, Item* item, int data)
{
    CheckIndex(index, __LINE__);
    Entry& entry = items[index];
    // Putting an owned item in its own place would delete it and keep the
    // dangling pointer.
    if (ownsObjects && item && entry.item == item)
        return;
    Claim(item);
    typename Derived::ChangeScope change;
    if (entry.item) {
        Self().OnItemRemoved(index);
        Item* dropped = items[index].item;
        items[index] = Entry {};
        if (ownsObjects)
            DeleteDropped(dropped);
    }
    items[index] = MakeEntry(item, data);
    Self().OnItemAdded(index);
    change.Finish();
}

template <class Derived, class Item>
Item* Collection<Derived, Item>::Add(Item* item, int data)
{
    // Readers add every item they read; with room left, there is nothing to
    // grow or clear first.
    Claim(item);
    typename Derived::ChangeScope change;
    if (count < capacity)
        ++count;
    else
        SetCount(count + 1);
    items[count - 1] = MakeEntry(item, data);
    Self().OnItemAdded(static_cast<int>(count - 1));
    change.Finish();
    return item;
}

template <class Derived, class Item>
void Collection<Derived, Item>::Insert(int index, Item* item, int data)
{
    if (static_cast<uint32_t>(index) > count)
        PanicError(__FILE__, __LINE__, "Index out of bounds");
    Claim(item);
    typename Derived::ChangeScope change;
    SetCount(count + 1);
    std::memmove(&items[index + 1], &items[index], (count - 1 - index) * sizeof(Entry));
    items[index] = MakeEntry(item, data);
    Self().OnItemAdded(index);
    change.Finish();
}

template <class Derived, class Item>
void Collection<Derived, Item>::SetCount(uint32_t newCount)
{
    typename Derived::ChangeScope change;
    if (newCount < count)
        Shrink(newCount);
    else if (newCount > count)
        Grow(newCount);
    change.Finish();
}

template <class Derived, class Item>
void Collection<Derived, Item>::Shrink(uint32_t newCount)
{
    for (uint32_t i = newCount; i < count; ++i) {
        if (!items[i].item)
            continue;
        Self().OnItemRemoved(static_cast<int>(i));
        if (ownsObjects) {
            Item* dropped = items[i].item;
            items[i] = Entry {};
            DeleteDropped(dropped);
        }
    }
    if (newCount == 0) {
        std::free(items);
        items = nullptr;
        capacity = 0;
    }
    count = newCount;
}

template <class Derived, class Item>
void Collection<Derived, Item>::Grow(uint32_t newCount)
{
    if (newCount > MAX_COUNT)
        PanicError(__FILE__, __LINE__, "Index out of bounds");
    if (newCount > capacity)
        Reallocate(newCount <= 8 ? 8 : newCount + newCount / 2);
    std::memset(static_cast<void*>(&items[count]), 0, (newCount - count) * sizeof(Entry));
    count = newCount;
}

template <class Derived, class Item>
void Collection<Derived, Item>::Reallocate(uint32_t newCapacity)
{
    // Sizes in 64 bits: a capacity near MAX_COUNT needs more than 32 bits of
    // bytes. A count that cannot be allocated is as fatal as one out of range.
    const uint64_t bytes = uint64_t { newCapacity } * sizeof(Entry);
    auto* grown = static_cast<Entry*>(bytes <= SIZE_MAX ? std::malloc(static_cast<size_t>(bytes)) : nullptr);
    if (!grown)
        PanicError(__FILE__, __LINE__, "Index out of bounds");
    if (count > 0)
        std::memcpy(static_cast<void*>(grown), items, count * sizeof(Entry));
    std::free(items);
    items = grown;
    capacity = newCapacity;
}

template <class Derived, class Item>
int Collection<Derived, Item>::IndexOf(const Item* item) const
{
    for (uint32_t i = 0; i < count; ++i) {
        if (ItemOf(items[i]) == item)
            return static_cast<int>(i);
    }
    return -1;
}

template <class Derived, class Item>
int Collection<Derived, Item>::IndexOfExisting(const Item* item, int line) const
{
    const int index = IndexOf(item);
    if (index < 0)
        PanicError(__FILE__, line, "Object not found");
    return index;
}

template <class Derived, class Item>
void Collection<Derived, Item>::CloseGap(int index)
{
    std::memmove(&items[index], &items[index + 1], (count - 1 - index) * sizeof(Entry));
    items[count - 1] = Entry {};
}

template <class Derived, class Item>
Item* Collection<Derived, Item>::Extract(int index)
{
    CheckIndex(index, __LINE__);
    typename Derived::ChangeScope change;
    Self().OnItemRemoved(index);
    Item* item = ItemOf(items[index]);
    Disown(item);
    // The emptied last entry is cut off without a hook or a delete.
    CloseGap(index);
    SetCount(count - 1);
    change.Finish();
    return item;
}

template <class Derived, class Item>
void Collection<Derived, Item>::Remove(int index)
{
    // The item is deleted before anything hears of the change.
    typename Derived::ChangeScope change;
    Item* item = Extract(index);
    if (ownsObjects)
        DeleteDropped(item);
    change.Finish();
}

template <class Derived, class Item>
void Collection<Derived, Item>::SetOwnsObjects(bool owns)
{
    if (owns == ownsObjects)
        return;
    const std::string refusal = DescribeRefusedOwnsObjects(owns);
    if (!refusal.empty())
        PanicErrorString(__FILE__, __LINE__, refusal);
    if (!owns) {
        for (uint32_t i = 0; i < count; ++i)
            Disown(items[i].item);
    }
    // What was deleted while only referred to leaves an empty slot, which
    // nothing will free again.
    for (uint32_t i = 0; owns && i < count; ++i)
        items[i].item = ItemOf(items[i]);
    ownsObjects = owns;
    // Fatal for an item another owner holds, or one stored twice.
    for (uint32_t i = 0; owns && i < count; ++i)
        Claim(items[i].item);
}

template <class Derived, class Item>
void Collection<Derived, Item>::DropAllWithoutHooks()
{
    for (uint32_t i = 0; ownsObjects && i < count; ++i) {
        if (Item* dropped = items[i].item) {
            items[i] = Entry {};
            DeleteDropped(dropped);
        }
    }
    std::free(items);
    items = nullptr;
    count = capacity = 0;
}

} // namespace Zobrel
