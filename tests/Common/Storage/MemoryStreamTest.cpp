/*
 * Tests `MemoryStream`, an in-memory stream created either at a size with option flags or as a
 * copy of given bytes. Capacity depends on the size at creation, and with `AUTO_RESIZE` it doubles
 * once writes outgrow it. The zero flags clear the starting bytes and any gaps left by growth. The
 * tests also cover clamped seeks, reads that may leave the position alone, `SetSize`, and copying
 * from another stream while leaving the source's position unchanged. Writes past a fixed end and a
 * null source buffer are fatal.
 */
#include "Common/Storage/MemoryStream.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace Zobrel {
namespace {

TEST(MemoryStreamTest, CapacityFollowsTheGrowthRule)
{
    struct Case {
        int size;
        int flags;
        int capacity;
    };
    // Size 0 gets no storage, sizes 1 and 100 get 1024, and 600 gets 2048.
    for (Case c : { Case { 0, 0x01, 0 }, Case { 1, 0, 1024 }, Case { 100, 0x02, 1024 }, Case { 600, 0, 2048 } }) {
        MemoryStream stream(c.size, c.flags);
        EXPECT_EQ(stream.GetSize(), c.size);
        EXPECT_EQ(stream.GetCapacity(), c.capacity) << "size " << c.size;
    }

    MemoryStream grown(0, MemoryStream::AUTO_RESIZE);
    std::string bytes(3000, 'x');
    grown.Write(bytes.data(), 3000);
    EXPECT_EQ(grown.GetSize(), 3000);
    // A 3000-byte write into an empty auto-resizing stream sets the capacity to exactly 3000. One
    // more byte doubles it to 6000.
    EXPECT_EQ(grown.GetCapacity(), 3000);
    grown.WriteByte('y');
    EXPECT_EQ(grown.GetCapacity(), 6000);
    EXPECT_EQ(grown.GetSize(), 3001);
}

TEST(MemoryStreamTest, ZeroFlagsClearInitialAndGrownBytes)
{
    MemoryStream initial(100, MemoryStream::ZERO_INITIAL);
    EXPECT_EQ(initial.GetContentsAsString(), std::string(100, '\0'));

    MemoryStream grown(0, MemoryStream::AUTO_RESIZE | MemoryStream::ZERO_GROWTH);
    grown.WriteCString("ab");
    // With `AUTO_RESIZE` a seek past the 2-byte end is allowed. The write at 6 leaves a gap that
    // `ZERO_GROWTH` fills with zeros.
    EXPECT_EQ(grown.Seek(6, 0), 6);
    grown.WriteByte('c');
    EXPECT_EQ(grown.GetContentsAsString(), std::string("ab\0\0\0\0c", 7));
}

TEST(MemoryStreamTest, SeekClampsToTheStream)
{
    MemoryStream fixed("hello", 5, 0);
    // A fixed stream clamps every seek to the range 0 to 5.
    EXPECT_EQ(fixed.Seek(10, 2), 5);
    EXPECT_EQ(fixed.Seek(-5, 0), 0);
    EXPECT_EQ(fixed.Seek(3, 1), 3);
    EXPECT_EQ(fixed.Seek(-1, 2), 4);
    EXPECT_TRUE(fixed.ReadByte() == 'o');
    EXPECT_TRUE(fixed.IsEof());
    // Past the last byte, both reading and peeking return -1 as a char.
    EXPECT_EQ(fixed.ReadByte(), char(-1));
    EXPECT_EQ(fixed.PeekByte(), char(-1));
}

TEST(MemoryStreamTest, ReadAdvancesOnlyWhenAsked)
{
    MemoryStream stream("abcdef", 6, 0);
    char buffer[8] = {};
    // With the third argument false the bytes are copied but the position stays at 0.
    EXPECT_EQ(stream.Read(buffer, 4, false), 4);
    EXPECT_EQ(stream.GetPosition(), 0);
    // Asking for 100 bytes returns only the 6 that exist.
    EXPECT_EQ(stream.Read(buffer, 100, true), 6);
    EXPECT_EQ(std::string(buffer, 6), "abcdef");
    EXPECT_EQ(stream.Read(buffer, 1, true), 0);
    // A negative count reads nothing and returns 0.
    EXPECT_EQ(stream.Read(buffer, -1, true), 0);
}

TEST(MemoryStreamTest, SetSizeCutsAndMovesThePosition)
{
    MemoryStream stream("abcdef", 6, MemoryStream::ZERO_GROWTH);
    stream.Seek(0, 2);
    // Shrinking below the position moves the position to the new end, 3, and shrinks the capacity
    // to match.
    stream.SetSize(3);
    EXPECT_EQ(stream.GetPosition(), 3);
    EXPECT_EQ(stream.GetCapacity(), 3);
    // `ZERO_GROWTH` makes the 2 regained bytes zeros, not the old "de".
    stream.SetSize(5);
    EXPECT_EQ(stream.GetContentsAsString(), std::string("abc\0\0", 5));
    // A negative size is treated as 0.
    stream.SetSize(-4);
    EXPECT_EQ(stream.GetSize(), 0);
}

TEST(MemoryStreamTest, CopyFromKeepsTheSourcePosition)
{
    MemoryStream source("0123456789", 10, 0);
    source.Seek(6, 0);
    MemoryStream target;
    target.WriteCString("x");
    // The copy starts at the source's position 6 and takes the 4 bytes left, placing them after
    // "x". False leaves the target position at the end, 5.
    target.CopyFrom(source, 100, false);
    EXPECT_EQ(target.GetContentsAsString(), "x6789");
    EXPECT_EQ(target.GetPosition(), 5);
    EXPECT_EQ(source.GetPosition(), 6);

    // The source is still at 6, so the next copy takes "67" and appends it at 5. True then rewinds
    // the target to 0.
    target.CopyFrom(source, 2, true);
    EXPECT_EQ(target.GetContentsAsString(), "x678967");
    EXPECT_EQ(target.GetPosition(), 0);
}

TEST(MemoryStreamTest, CopyFromStdStreamTakesWhatIsLeft)
{
    std::istringstream input("abcdefgh");
    input.seekg(5);
    MemoryStream target;
    // Copying starts at the std stream's read position 5 and takes the 3 bytes left. Afterwards
    // the std stream's position is back at 5.
    target.CopyFromStdStream(input, 100, true);
    EXPECT_EQ(target.GetContentsAsString(), "fgh");
    EXPECT_EQ(target.GetPosition(), 0);
    EXPECT_EQ(input.tellg(), 5);
}

TEST(MemoryStreamDeathTest, WritingPastAFixedEndIsFatal)
{
    // Without `AUTO_RESIZE`, writing past the fixed size exits with code 1. This includes a
    // zero-size stream's first byte.
    EXPECT_EXIT(
        {
            MemoryStream stream(2, 0);
            stream.Write("abc", 3);
        },
        testing::ExitedWithCode(1),
        "Failed to write data to MemoryStream: end of stream reached, and auto resize is not allowed");
    EXPECT_EXIT(
        {
            MemoryStream stream(0, 0);
            stream.WriteByte('a');
        },
        testing::ExitedWithCode(1), "auto resize is not allowed");
    // Constructing from a null buffer exits with code 1 and names the `copyFrom` argument.
    EXPECT_EXIT(MemoryStream(nullptr, 4, 0), testing::ExitedWithCode(1),
        "Zobrel::MemoryStream.MemoryStream\\(\\): copyFrom is NULL");
}

} // namespace
} // namespace Zobrel
