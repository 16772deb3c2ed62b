/*
 * Exercises the engine's item collection template and its descriptors: growth, hooks, ownership,
 * busy items, pointer searches, fatal misuse, and reading and writing archives. Tracked items and
 * the two Collection subclasses record every deletion and hook call in the shared Events list,
 * which SetUp clears. Each test can therefore compare one ordered trace. Fatal cases run as gtest
 * death tests, which expect exit code 1 and a given message.
 */
#include "Common/Objects/Collection.h"

#include "Common/Objects/BusyHold.h"
#include "Common/Objects/ClassInfo.h"
#include "Common/Objects/ITextArchive.h"
#include "Common/Objects/ObjectCollection.h"
#include "Common/Objects/OTextArchive.h"
#include "Common/Objects/PropertyRegistration.h"
#include "Common/Storage/MemoryStream.h"
#include "tests/Common/Objects/FatalText.h"
#include "tests/Common/Objects/TestClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Zobrel;
using namespace ObjectsTest;

namespace {

// Ordered trace of deletions and hook calls. Tests compare it whole, so an extra or reordered
// entry fails them.
std::vector<std::string> Events;

// An item that reports its own deletion.
class Tracked : public RTTIClass<Tracked, Object> {
public:
    explicit Tracked(std::string name = "")
        : name(std::move(name))
    {
    }
    // Tests detect deletions by this entry, so a double delete shows up as two entries.
    ~Tracked() override { Events.push_back("delete " + name); }
    std::string name;
};

// Reports every hook call with the item it sees through Get.
class HookedCollection : public Collection<HookedCollection, Tracked> {
public:
    explicit HookedCollection(bool owns)
        : Collection(owns)
    {
    }
    // Clearing here, while HookedCollection is still whole, lets the last removals reach
    // OnItemRemoved. The hook test expects "removed 0 e" from this destructor.
    ~HookedCollection() override { Clear(); }

    void OnItemAdded(int index) { Events.push_back("added " + std::to_string(index) + " " + NameAt(index)); }
    void OnItemRemoved(int index) { Events.push_back("removed " + std::to_string(index) + " " + NameAt(index)); }

private:
    // Null slots print as "null" instead of being dereferenced.
    std::string NameAt(int index) const { return Get(index) ? Get(index)->name : "null"; }
};

// Lets go of an item deleted while something holds it busy, as an actor's
// children do.
class LeavingCollection : public Collection<LeavingCollection, Tracked> {
public:
    LeavingCollection()
        : Collection(true)
    {
    }
    ~LeavingCollection() override { Clear(); }
    // With this set, a busy item passed to DeleteWhenIdle is taken out of the collection at once,
    // as the last test checks.
    static constexpr bool ITEMS_LEAVE_WHEN_DELETED = true;
};

class CollectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        Events.clear();
        // Registers the Test:: classes that the archive and descriptor tests name.
        RegisterTestClasses();
    }
};

TEST_F(CollectionTest, GrowsToEightThenByHalf)
{
    ObjectCollection collection;
    EXPECT_EQ(collection.GetCapacity(), 0);
    collection.Add(nullptr);
    EXPECT_EQ(collection.GetCapacity(), 8);
    for (int i = 1; i < 9; ++i)
        collection.Add(nullptr);
    // Nine items exceed the first eight. The expected capacities fit growing to the needed count
    // plus half of it: 9 + 4 = 13. After Clear frees the storage, SetCount(20) gives 20 + 10 = 30.
    EXPECT_EQ(collection.GetCapacity(), 13);
    collection.Clear();
    EXPECT_EQ(collection.GetCapacity(), 0);
    collection.SetCount(20);
    EXPECT_EQ(collection.GetCapacity(), 30);
}

TEST_F(CollectionTest, GrowingAddsNullItemsWithoutHooks)
{
    HookedCollection collection(true);
    // Growing creates null items with data 0 and calls no hook.
    collection.SetCount(5);
    ASSERT_EQ(collection.GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(collection[i], nullptr);
        EXPECT_EQ(collection.GetItemData(i), 0);
    }
    EXPECT_TRUE(Events.empty());
}

TEST_F(CollectionTest, HooksSeeLiveItemsInPlaceAndOwnedItemsDieOnce)
{
    {
        HookedCollection collection(true);
        collection.Add(new Tracked("a"));
        collection.Insert(0, new Tracked("b"), 5);
        collection.Insert(2, new Tracked("c"));
        EXPECT_EQ(collection.GetItemData(0), 5);
        // Put runs the removal hook while the old item is still in place, then deletes it, then
        // runs the added hook for the new one. This gives "removed 1 a", "delete a", "added 1 d".
        collection.Put(1, new Tracked("d"));
        collection.Remove(0);
        // Extract runs the removal hook but does not delete the item. The collection still owns
        // its other items, and the caller deletes this one, which logs "delete c".
        Tracked* extracted = collection.Extract(1);
        EXPECT_TRUE(collection.GetOwnsObjects());
        delete extracted;
        // Growing to three adds two null items silently. Shrinking to zero then reports only d,
        // because the null items get no removal hook.
        collection.SetCount(3);
        collection.SetCount(0);
        collection.Add(new Tracked("e"));
    }
    EXPECT_EQ(Events,
        (std::vector<std::string> {
            "added 0 a", "added 0 b", "added 2 c", //
            "removed 1 a", "delete a", "added 1 d", //
            "removed 0 b", "delete b", //
            "removed 1 c", "delete c", //
            "removed 0 d", "delete d", //
            "added 0 e", "removed 0 e", "delete e" }));
}

TEST_F(CollectionTest, NonOwningCollectionNeverDeletes)
{
    Tracked a("a");
    Tracked b("b");
    {
        HookedCollection collection(false);
        collection.Add(&a);
        // Put runs the hooks for the replaced and the new item but deletes neither.
        collection.Put(0, &b);
        collection.Add(&a);
        // Remove by pointer finds a at index 1 and takes only that entry.
        collection.Remove(&a);
    }
    // No deletes appear: a and b are destroyed only when the test ends, after this check.
    EXPECT_EQ(Events,
        (std::vector<std::string> { "added 0 a", "removed 0 a", "added 0 b", "added 1 a", "removed 1 a",
            "removed 0 b" }));
}

TEST_F(CollectionTest, PuttingAnOwnedItemInItsOwnPlaceKeepsIt)
{
    HookedCollection collection(true);
    Tracked* item = collection.Add(new Tracked("a"));
    // Putting the item already at that index runs no hook and deletes nothing.
    collection.Put(0, item);
    EXPECT_EQ(collection[0], item);
    EXPECT_EQ(item->name, "a");
    EXPECT_EQ(Events, (std::vector<std::string> { "added 0 a" }));
}

// An owned item that engine code is working on (a script callback of it
// runs) leaves the collection at once and is deleted when that work ends,
// however the collection drops it, destroying it included.
TEST_F(CollectionTest, AnOwnedItemDroppedWhileBusyIsDeletedWhenIdle)
{
    using Owning = std::unique_ptr<ObjectCollection>;
    const std::function<void(Owning&)> drops[] = {
        [](Owning& collection) { collection->Clear(); },
        [](Owning& collection) { collection->Remove(0); },
        [](Owning& collection) { collection->Put(0, new Tracked("other")); },
        [](Owning& collection) { collection.reset(); },
    };
    for (const auto& drop : drops) {
        Events.clear();
        auto collection = std::make_unique<ObjectCollection>(true);
        // The cast recovers the Tracked item from the Add result.
        auto* busyItem = static_cast<Tracked*>(collection->Add(new Tracked("busy")));
        {
            const BusyHold busy(busyItem);
            drop(collection);
            // After reset the pointer is null, so the check also holds when the collection itself
            // is gone.
            EXPECT_FALSE(collection && collection->Exists(busyItem));
            EXPECT_FALSE(busyItem->GetOwnerRecord().HasOwner());
            EXPECT_EQ(busyItem->name, "busy");
            EXPECT_EQ(std::count(Events.begin(), Events.end(), "delete busy"), 0);
        }
        // The end of the hold deletes the item exactly once. An "other" item put in its place is
        // not counted.
        EXPECT_EQ(std::count(Events.begin(), Events.end(), "delete busy"), 1);
    }
}

TEST_F(CollectionTest, SearchesGoByPointerIdentity)
{
    Tracked a;
    Tracked b;
    HookedCollection collection(false);
    collection.Add(&b);
    collection.Add(&a);
    collection.Add(&b);
    collection.Add(nullptr);
    // IndexOf returns the first match, so the duplicate b at index 2 is never reported. A null
    // item is found like any other pointer.
    EXPECT_EQ(collection.IndexOf(&b), 0);
    EXPECT_EQ(collection.IndexOf(&a), 1);
    EXPECT_EQ(collection.IndexOf(nullptr), 3);
    EXPECT_EQ(collection.GetFirst(), &b);
    // GetLast returns the trailing null item instead of skipping it.
    EXPECT_EQ(collection.GetLast(), nullptr);
    Tracked stranger;
    EXPECT_EQ(collection.IndexOf(&stranger), -1);
    EXPECT_FALSE(collection.Exists(&stranger));
}

TEST_F(CollectionTest, BadIndicesAndStrangersAreFatal)
{
    const struct {
        const char* what;
        void (*use)(HookedCollection&);
        const char* message;
    } failures[] = {
        { "Get -1", [](HookedCollection& c) { c.Get(-1); }, "Index out of bounds" },
        { "subscript at count", [](HookedCollection& c) { c[1]; }, "Index out of bounds" },
        { "Insert past count", [](HookedCollection& c) { c.Insert(2, nullptr); }, "Index out of bounds" },
        { "Put past count", [](HookedCollection& c) { c.Put(1, nullptr); }, "Index out of bounds" },
        { "Extract past count", [](HookedCollection& c) { c.Extract(1); }, "Index out of bounds" },
        { "Remove past count", [](HookedCollection& c) { c.Remove(1); }, "Index out of bounds" },
        { "SetItemData past count", [](HookedCollection& c) { c.SetItemData(1, 0); }, "Index out of bounds" },
        { "count beyond int", [](HookedCollection& c) { c.SetCount(0x80000000u); }, "Index out of bounds" },
        { "Remove stranger", [](HookedCollection& c) { c.Remove(new Tracked); }, "Object not found" },
        { "Extract stranger", [](HookedCollection& c) { c.Extract(new Tracked); }, "Object not found" },
    };
    // Each case runs in a death-test child on a collection of one item, so index 1 equals the
    // count. The child must exit with code 1 and print the message.
    for (const auto& failure : failures) {
        EXPECT_EXIT(
            {
                HookedCollection collection(true);
                collection.Add(new Tracked);
                failure.use(collection);
            },
            testing::ExitedWithCode(1), failure.message)
            << failure.what;
    }
    // An empty collection has no first or last item.
    EXPECT_EXIT(HookedCollection(true).GetFirst(), testing::ExitedWithCode(1), "Index out of bounds");
    EXPECT_EXIT(HookedCollection(true).GetLast(), testing::ExitedWithCode(1), "Index out of bounds");
}

TEST_F(CollectionTest, DescriptorConvertsItemsToTheItemClass)
{
    const CollectionInfo* children = Widget::GetClassInfo()->GetCollection("Children");
    EXPECT_EQ(children->GetName(), "Children");
    EXPECT_EQ(children->GetItemClassInfo(), Widget::GetClassInfo());

    Widget owner;
    Object stranger;
    // A plain Object is not a Widget, so it is stored as a null item. Add returns null, the count
    // is 1, and IndexOf of the stranger matches that null at index 0.
    EXPECT_EQ(children->Add(&owner, &stranger), nullptr);
    EXPECT_EQ(children->GetCount(&owner), 1);
    EXPECT_EQ(children->Get(&owner, 0), nullptr);
    EXPECT_EQ(children->IndexOf(&owner, &stranger), 0);

    Gadget* gadget = new Gadget;
    // The Gadget replaces the null as the first child, so the stranger no longer matches any item.
    children->Put(&owner, 0, gadget);
    EXPECT_EQ(owner.children[0], gadget);
    EXPECT_EQ(children->IndexOf(&owner, &stranger), -1);
    // Extract hands the item back without deleting it, so the test deletes it.
    EXPECT_EQ(children->Extract(&owner, gadget), gadget);
    delete gadget;

    children->SetCount(&owner, 2);
    children->SetOwnsObjects(&owner, false);
    EXPECT_FALSE(children->GetOwnsObjects(&owner));
    children->Clear(&owner);
    EXPECT_TRUE(children->IsEmpty(&owner));
    // A negative count is fatal, just as an oversized one is.
    EXPECT_EXIT(children->SetCount(&owner, -1), testing::ExitedWithCode(1), "Index out of bounds");
}

// As scripts make it: the collection lives outside the owner.
class ScriptCollectionInfo : public ObjectCollectionInfo {
public:
    using ObjectCollectionInfo::ObjectCollectionInfo;
    // Every owner maps to the one held collection. The member is mutable because GetCollection is
    // const.
    ObjectCollection* GetCollection(const Object*) const override { return &held; }
    mutable ObjectCollection held;
};

TEST_F(CollectionTest, OverriddenGetCollectionRedirectsEveryOperation)
{
    Object owner;
    ScriptCollectionInfo info("Items");
    Object* item = new Object;
    EXPECT_EQ(info.Add(&owner, item), item);
    EXPECT_EQ(info.held.GetCount(), 1);
    EXPECT_EQ(info.GetItemClassInfo(), Object::GetClassInfo());
    info.Remove(&owner, 0);
    EXPECT_TRUE(info.IsEmpty(&owner));

    // A descriptor that does not override GetCollection has no collection to work on, so any
    // operation through it is fatal.
    const ObjectCollectionInfo withoutCollection("Items");
    EXPECT_EXIT(withoutCollection.GetCount(&owner), testing::ExitedWithCode(1),
        "Collection descriptor without collection");
}

TEST_F(CollectionTest, ReadingReplacesTheContentAndWritingNamesEachItemsClass)
{
    ObjectCollection collection;
    Tracked* old = new Tracked("old");
    collection.Add(old, 9);
    // The input quotes class names with single quotes. The writer emits double quotes, tabs and
    // newlines, as the expected output shows.
    const std::string text = "[ 'Test::Widget' { Count 1 } 'Test::Gadget/R' { } ]";
    MemoryStream input(text.data(), static_cast<int>(text.size()), 0);
    ITextArchive in(input, "test");
    // Reading drops and deletes the old item, then fills the collection from the archive. Only
    // Tracked items log, so the trace holds just that deletion.
    ReadCollectionFromArchive(collection, in);
    EXPECT_EQ(Events, (std::vector<std::string> { "delete old" }));
    ASSERT_EQ(collection.GetCount(), 2);
    // New items get data 0, not the 9 the old item carried.
    EXPECT_EQ(collection.GetItemData(0), 0);

    MemoryStream output;
    OTextArchive out(output, 0);
    WriteCollectionToArchive(collection, out);
    EXPECT_EQ(output.GetContentsAsString(),
        "[\n"
        "\t\"Test::Widget\" {\n\t\tCount 1\n\t}\n"
        "\t\"Test::Gadget/R\" {\n\t}\n"
        "]");

    ObjectCollection empty;
    MemoryStream emptyOutput;
    OTextArchive emptyOut(emptyOutput, 0);
    WriteCollectionToArchive(empty, emptyOut);
    // An empty collection is written as "[ ]" on one line.
    EXPECT_EQ(emptyOutput.GetContentsAsString(), "[ ]");
}

TEST_F(CollectionTest, NullItemCannotBeWritten)
{
    ObjectCollection collection;
    collection.Add(nullptr);
    MemoryStream output;
    OTextArchive out(output, 0);
    // Each item is written under its class name, so a null item cannot be written and the call is
    // fatal.
    EXPECT_EXIT(WriteCollectionToArchive(collection, out), testing::ExitedWithCode(1),
        "WriteCollectionToArchive failed: null collection item");
}

} // namespace

// An owning collection is its items' owner: another owner may not take them
// (the engine's own code checks first, so a second taker is fatal), and one
// released from its owner is nobody's, still alive.
TEST_F(CollectionTest, AnOwningCollectionIsItsItemsOnlyOwner)
{
    HookedCollection owning(true);
    HookedCollection plain(false);
    auto* item = new Tracked("a");
    owning.Add(item);
    // A non-owning collection may hold the same item without claiming it.
    plain.Add(item);
    EXPECT_TRUE(item->GetOwnerRecord().IsHeldBy(&owning));
    EXPECT_NE(DescribeOwnerRefusal(item).find("already has an owner: an object collection"), std::string::npos)
        << DescribeOwnerRefusal(item);
    // Adding the item again to its own owner is fatal. So is adding it to a new owning collection,
    // or making plain owning while plain holds it.
    EXPECT_EXIT(owning.Add(item), testing::ExitedWithCode(1), "already has an owner: an object collection");
    EXPECT_EXIT(HookedCollection(true).Add(item), testing::ExitedWithCode(1), "already has an owner");
    EXPECT_EXIT(plain.SetOwnsObjects(true), testing::ExitedWithCode(1), "already has an owner");

    // Release also takes the item out of the owning collection, leaving it alive and without an
    // owner.
    item->GetOwnerRecord().Release(item);
    EXPECT_EQ(owning.GetCount(), 0);
    EXPECT_EQ(item->GetOwnerRecord().GetKind(), OwnerKind::NOBODY);
    EXPECT_EQ(DescribeOwnerRefusal(item), "");
    owning.Add(item);
    EXPECT_EQ(owning.Extract(item), item);
    EXPECT_FALSE(item->GetOwnerRecord().HasOwner());
    // Taken by a collection that starts owning, and let go when it stops.
    plain.SetOwnsObjects(true);
    EXPECT_TRUE(item->GetOwnerRecord().IsHeldBy(&plain));
    plain.SetOwnsObjects(false);
    EXPECT_FALSE(item->GetOwnerRecord().HasOwner());
    // plain still holds the item. Clearing first keeps plain's destructor from running a removal
    // hook that would read a freed item.
    plain.Clear();
    delete item;
}

// A busy item deleted from a collection that lets deleted items go leaves it
// at once, and is freed when the hold on it ends.
TEST_F(CollectionTest, ABusyItemDeletedLeavesACollectionThatLetsDeletedItemsGoAtOnce)
{
    LeavingCollection leaving;
    Tracked* item = leaving.Add(new Tracked("a"));
    leaving.Add(new Tracked("b"));
    {
        const BusyHold busy(item);
        // DeleteWhenIdle cannot free a busy item, but this collection lets it go at once, leaving
        // only b.
        DeleteWhenIdle(item);
        ASSERT_EQ(leaving.GetCount(), 1);
        EXPECT_EQ(leaving.Get(0)->name, "b");
        EXPECT_FALSE(item->GetOwnerRecord().HasOwner());
        EXPECT_TRUE(Events.empty());
    }
    // The end of the hold frees a. b is deleted after this check, when leaving is destroyed.
    EXPECT_EQ(Events, std::vector<std::string> { "delete a" });
}
