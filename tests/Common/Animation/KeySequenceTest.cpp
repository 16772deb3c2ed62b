/*
 * Tests TypedKeySequence in memory: keys are kept sorted by frame with one key per frame, found by
 * exact frame or at-or-before, and removed by index. Copies share storage until one of them is
 * written, bool values survive inserts and removals, and out-of-range indexes are fatal. FramesOf
 * and ValuesOf flatten a sequence into vectors for comparison.
 */
#include "Common/Animation/TypedKeySequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zobrel;

namespace {

// The count is unsigned while the getters take an int, hence the cast for each index.
template <typename T>
std::vector<int> FramesOf(const TypedKeySequence<T>& keys)
{
    std::vector<int> frames;
    for (unsigned i = 0; i < keys.GetKeyCount(); ++i)
        frames.push_back(keys.GetFrameNumber(static_cast<int>(i)));
    return frames;
}

template <typename T>
std::vector<T> ValuesOf(const TypedKeySequence<T>& keys)
{
    std::vector<T> values;
    for (unsigned i = 0; i < keys.GetKeyCount(); ++i)
        values.push_back(keys.GetKeyValue(static_cast<int>(i)));
    return values;
}

} // namespace

TEST(KeySequence, NewSequenceIsEmpty)
{
    TypedKeySequence<int> keys;
    // Starts at -7 so the test can see that failed lookups leave the index untouched.
    int index = -7;
    EXPECT_EQ(keys.GetKeyCount(), 0u);
    // An empty sequence reports 0 as its last frame.
    EXPECT_EQ(keys.GetLastFrameNumber(), 0);
    EXPECT_FALSE(keys.FindKey(0, index));
    EXPECT_FALSE(keys.FindKeyAtOrBefore(0, index));
    EXPECT_EQ(index, -7);
}

TEST(KeySequence, FindsKeysByFrame)
{
    TypedKeySequence<int> keys;
    keys.SetKey(10, 1, 0);
    keys.SetKey(20, 2, 0);

    struct Case {
        int frame;
        bool atOrBeforeFound;
        int atOrBeforeIndex;
        bool exactFound;
        int exactIndex;
    };
    // With keys at 10 and 20, FindKeyAtOrBefore returns the last key whose frame is at or below
    // the query: 15 gives index 0, 25 gives index 1, and 5 finds none. FindKey matches exact
    // frames only.
    const Case cases[] = {
        { 5, false, 0, false, 0 },
        { 10, true, 0, true, 0 },
        { 15, true, 0, false, 0 },
        { 20, true, 1, true, 1 },
        { 25, true, 1, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // Reset before each lookup so a stale index cannot pass the check.
        int index = -1;
        EXPECT_EQ(keys.FindKeyAtOrBefore(c.frame, index), c.atOrBeforeFound);
        if (c.atOrBeforeFound) {
            EXPECT_EQ(index, c.atOrBeforeIndex);
        }
        index = -1;
        EXPECT_EQ(keys.FindKey(c.frame, index), c.exactFound);
        if (c.exactFound) {
            EXPECT_EQ(index, c.exactIndex);
        }
    }
}

TEST(KeySequence, SetKeySortsByFrameAndReplacesEqualFrames)
{
    TypedKeySequence<int> keys;
    keys.SetKey(30, 3, 2);
    keys.SetKey(10, 1, 0);
    keys.SetKey(20, 2, 1);
    EXPECT_EQ(FramesOf(keys), (std::vector<int> { 10, 20, 30 }));
    EXPECT_EQ(ValuesOf(keys), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(keys.GetAttributes(0), 0u);
    EXPECT_EQ(keys.GetAttributes(1), 1u);
    EXPECT_EQ(keys.GetAttributes(2), 2u);

    // Setting a key at the existing frame 20 replaces both its value and its attribute, and the
    // count stays at 3.
    keys.SetKey(20, 22, 77); // an attribute word outside 0..3 is kept as it is
    EXPECT_EQ(keys.GetKeyCount(), 3u);
    EXPECT_EQ(keys.GetKeyValue(1), 22);
    EXPECT_EQ(keys.GetAttributes(1), 77u);

    keys.RemoveKey(0);
    EXPECT_EQ(FramesOf(keys), (std::vector<int> { 20, 30 }));
    EXPECT_EQ(ValuesOf(keys), (std::vector<int> { 22, 3 }));
}

TEST(KeySequence, NegativeFramesSortFirst)
{
    TypedKeySequence<int> keys;
    keys.SetKey(-5, 1, 0);
    // The last frame is the highest frame held, even when it is negative.
    EXPECT_EQ(keys.GetLastFrameNumber(), -5);
    keys.SetKey(0, 2, 0);
    EXPECT_EQ(FramesOf(keys), (std::vector<int> { -5, 0 }));
    EXPECT_EQ(keys.GetLastFrameNumber(), 0);
}

TEST(KeySequence, CopiesShareKeysUntilOneChanges)
{
    TypedKeySequence<int> a;
    a.SetKey(0, 1, 0);
    a.SetKey(10, 2, 0);

    // A copy shares its source's keys, raising the share count to 2.
    TypedKeySequence<int> b(a);
    EXPECT_TRUE(b.SharesKeysWith(a));
    EXPECT_EQ(a.GetShareCount(), 2);

    // Writing to b first gives it its own keys: both share counts drop to 1 and a is unchanged.
    b.SetKey(5, 9, 0);
    EXPECT_FALSE(b.SharesKeysWith(a));
    EXPECT_EQ(a.GetShareCount(), 1);
    EXPECT_EQ(b.GetShareCount(), 1);
    EXPECT_EQ(FramesOf(a), (std::vector<int> { 0, 10 }));
    EXPECT_EQ(FramesOf(b), (std::vector<int> { 0, 5, 10 }));

    // Once they no longer share, a change to a leaves b alone.
    a.RemoveKey(0);
    EXPECT_EQ(FramesOf(a), (std::vector<int> { 10 }));
    EXPECT_EQ(FramesOf(b), (std::vector<int> { 0, 5, 10 }));
}

TEST(KeySequence, AssignmentSharesAndReleases)
{
    TypedKeySequence<int> a;
    a.SetKey(0, 1, 0);
    {
        TypedKeySequence<int> b;
        TypedKeySequence<int> c(a);
        b = a;
        EXPECT_EQ(a.GetShareCount(), 3);
        b = b; // self-assignment changes nothing
        EXPECT_EQ(a.GetShareCount(), 3);
        // Assigning an empty sequence drops c's share, so the count goes from 3 to 2.
        c = TypedKeySequence<int>(); // c gives up its share
        EXPECT_EQ(a.GetShareCount(), 2);
    }
    // When b and c are destroyed at the end of the block, the count returns to 1.
    EXPECT_EQ(a.GetShareCount(), 1);
    EXPECT_EQ(ValuesOf(a), (std::vector<int> { 1 }));
}

TEST(KeySequence, BoolKeysKeepTheirBitsAcrossWordBoundaries)
{
    TypedKeySequence<bool> keys;
    // Forty keys at frames 0 to 390, true at every third frame. The count passes 32, so the insert
    // and removals below shift values across indexes 31 and 32.
    for (int frame = 0; frame < 40; ++frame)
        keys.SetKey(frame * 10, frame % 3 == 0, 0);

    // 315 falls between frame 310 (index 31) and frame 320 (index 32).
    keys.SetKey(315, true, 0); // lands between key 31 and key 32
    // Removing frame 20 moves frame 315 down from index 32 to index 31.
    keys.RemoveKey(2);
    keys.RemoveKey(31);        // frame 315 again
    // 40 keys plus one insert minus two removals leaves 39.
    ASSERT_EQ(keys.GetKeyCount(), 39u);
    for (unsigned i = 0; i < keys.GetKeyCount(); ++i) {
        const int frame = keys.GetFrameNumber(static_cast<int>(i));
        EXPECT_EQ(keys.GetKeyValue(static_cast<int>(i)), (frame / 10) % 3 == 0) << "frame " << frame;
    }
}

TEST(KeySequence, StringKeysStayWithTheirFrames)
{
    TypedKeySequence<std::string> a;
    a.SetKey(0, "zero", 0);
    a.SetKey(10, "ten", 0);
    a.SetKey(20, "twenty", 0);
    a.RemoveKey(1);
    EXPECT_EQ(FramesOf(a), (std::vector<int> { 0, 20 }));
    EXPECT_EQ(ValuesOf(a), (std::vector<std::string> { "zero", "twenty" }));

    TypedKeySequence<std::string> b(a);
    // b's write copies first, so a keeps "twenty".
    b.SetKey(20, "changed", 0);
    EXPECT_EQ(a.GetKeyValue(1), "twenty");
    EXPECT_EQ(b.GetKeyValue(1), "changed");
}

TEST(KeySequenceDeathTest, IndexesOutsideTheKeysAreFatal)
{
    TypedKeySequence<int> keys;
    keys.SetKey(0, 1, 0);
    // Index 1 in a one-key sequence: any out-of-range index, negative ones included, ends the
    // process with exit code 1.
    EXPECT_EXIT(keys.RemoveKey(1), testing::ExitedWithCode(1), "Index out of bounds");
    EXPECT_EXIT(keys.GetFrameNumber(-1), testing::ExitedWithCode(1), "Index out of bounds");
    EXPECT_EXIT(keys.GetAttributes(1), testing::ExitedWithCode(1), "Index out of bounds");
    EXPECT_EXIT(keys.GetKeyValue(2), testing::ExitedWithCode(1), "Index out of bounds");
}
