/*
 * Checks `FileHandleRegistry`, a set of handle pointers that supports walking with `GetNext`
 * starting from null and removing entries during a walk. Six hundred handles force shared buckets,
 * so removals hit both chain heads and chain middles. Removing a handle that was never added ends
 * the process.
 */
#include "Common/Storage/FileHandleRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace Zobrel {
namespace {

TEST(FileHandleRegistryTest, HoldsExactlyTheAddedHandles)
{
    // Enough handles that several share a bucket.
    std::vector<std::unique_ptr<FileHandle>> handles;
    // The handles outlive the registry entries because the vector owns them until the test ends.
    for (int i = 0; i < 600; ++i)
        handles.push_back(std::make_unique<FileHandle>());
    FileHandleRegistry registry;
    for (auto& handle : handles)
        registry.Add(handle.get());

    // Removing every third one, from the middle of chains as well as heads.
    for (size_t i = 0; i < handles.size(); i += 3)
        registry.Remove(handles[i].get());

    std::set<const FileHandle*> walked;
    // `GetNext(nullptr)` gives the first entry and null ends the walk. The set insert fails on any
    // handle visited twice.
    for (FileHandle* h = registry.GetNext(nullptr); h; h = registry.GetNext(h))
        EXPECT_TRUE(walked.insert(h).second);
    // Every third of 600 handles is removed, leaving 400.
    EXPECT_EQ(walked.size(), 400u);
    for (size_t i = 0; i < handles.size(); ++i)
        EXPECT_EQ(registry.Contains(handles[i].get()), i % 3 != 0);
    EXPECT_FALSE(registry.Contains(nullptr));
}

TEST(FileHandleRegistryTest, EmptiesWhenEveryHandleIsRemoved)
{
    FileHandle a, b;
    FileHandleRegistry registry;
    EXPECT_TRUE(registry.IsEmpty());
    registry.Add(&a);
    registry.Add(&b);
    // The walk restarts from null after each removal, so it never follows a pointer that has just
    // been removed.
    while (FileHandle* h = registry.GetNext(nullptr))
        registry.Remove(h);
    EXPECT_TRUE(registry.IsEmpty());
}

TEST(FileHandleRegistryDeathTest, InconsistentLinksAreFatal)
{
    EXPECT_EXIT(
        {
            FileHandle a;
            FileHandleRegistry registry;
            registry.Remove(&a);
        },
        testing::ExitedWithCode(1), "Panic error");
}

} // namespace
} // namespace Zobrel
