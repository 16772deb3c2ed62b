/*
 * Checks the registry of live objects: every Object is counted while alive, and FindId maps its
 * address to its id, giving 0 for null or for an address no live object holds. A large random
 * pattern of constructions and destructions checks that lookups stay right as the table grows and
 * entries are removed. Placement new checks that reusing one address yields the new object's id,
 * and a death test shows that use from any thread but the main one is fatal.
 */
#include "Common/Objects/LiveObjects.h"

#include "Common/Objects/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <random>
#include <thread>
#include <vector>

namespace Zobrel {
namespace {

TEST(LiveObjectsTest, FollowsConstructionAndDestructionOfManyObjects)
{
    // Enough objects to grow the table several times, destroyed in a random
    // order so that removals shift probe runs in every pattern.
    std::vector<std::unique_ptr<Object>> objects;
    // Counts are checked against the starting count rather than as absolute numbers, since other
    // objects may exist when the test starts.
    const int before = LiveObjects::Count();
    for (int i = 0; i < 20000; ++i)
        objects.push_back(std::make_unique<Object>());
    EXPECT_EQ(LiveObjects::Count(), before + 20000);
    std::mt19937 random(7);
    std::shuffle(objects.begin(), objects.end(), random);
    std::vector<const void*> gone;
    while (objects.size() > 5000) {
        gone.push_back(objects.back().get());
        objects.pop_back();
    }
    for (const auto& object : objects)
        ASSERT_EQ(LiveObjects::FindId(object.get()), object->GetObjectId());
    int stillFound = 0;
    for (const void* address : gone)
        stillFound += LiveObjects::FindId(address) != 0 ? 1 : 0;
    // An address may have been handed out again to a live object.
    int reused = 0;
    for (const void* address : gone)
        for (const auto& object : objects)
            reused += object.get() == address ? 1 : 0;
    // A destroyed address may still be found only because a live object now occupies it, so the
    // number found must equal the number of reused addresses.
    EXPECT_EQ(stillFound, reused);
    EXPECT_EQ(LiveObjects::Count(), before + 5000);
    EXPECT_EQ(LiveObjects::FindId(nullptr), 0);
}

TEST(LiveObjectsDeathTest, ObjectsMadeOffTheMainThreadAreCaught)
{
    // Both constructing an Object and a bare FindId on another thread must end the process with
    // this message.
    EXPECT_DEATH(std::thread([] { Object object; }).join(), "live objects are used on the main thread only");
    EXPECT_DEATH(std::thread([] { LiveObjects::FindId(nullptr); }).join(), "main thread only");
}

TEST(LiveObjectsTest, AnAddressTakenAgainNamesTheNewObject)
{
    alignas(Object) unsigned char storage[sizeof(Object)];
    Object* first = new (storage) Object;
    const int firstId = first->GetObjectId();
    EXPECT_EQ(LiveObjects::FindId(storage), firstId);
    first->~Object();
    // After the destructor the address maps to nothing, and a new object built in the same storage
    // gets a fresh id, not the old one.
    EXPECT_EQ(LiveObjects::FindId(storage), 0);
    Object* second = new (storage) Object;
    EXPECT_EQ(LiveObjects::FindId(storage), second->GetObjectId());
    EXPECT_NE(second->GetObjectId(), firstId);
    second->~Object();
}

} // namespace
} // namespace Zobrel
