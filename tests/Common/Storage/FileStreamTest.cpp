/*
 * Tests `FileStream`, a buffered file stream over the mounted test folder. It covers clamped
 * seeks, reads of mixed sizes across buffer edges, writes that reach disk when the stream closes,
 * growth on seek, buffer sizes rounded to whole blocks, and fatal misuse. The `Seek` origins used
 * are 0 for the start, 1 for the current position and 2 for the end.
 */
#include "Common/Storage/FileStream.h"
#include "tests/Common/Storage/StorageFixture.h"

#include <memory>
#include <string>

namespace Zobrel {
namespace {

class FileStreamTest : public VandrilTest::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        bundles->MountDirectory(dir.Path());
    }

    // The letters repeat every 23 bytes, which does not divide the buffer sizes, so a piece read
    // from the wrong offset shows different letters.
    static std::string Pattern(int size)
    {
        std::string bytes(static_cast<size_t>(size), '\0');
        for (int i = 0; i < size; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<char>('a' + i % 23);
        return bytes;
    }
};

TEST_F(FileStreamTest, ReadingStopsAtTheEnd)
{
    dir.WriteFile("ten.bin", "0123456789");
    FileStream stream("ten.bin", OPEN_READ);
    EXPECT_EQ(stream.GetSize(), 10);
    EXPECT_EQ(stream.GetBufferSize(), 4096);
    // Seeking past the end of a read-only file stops at its size, 10.
    EXPECT_EQ(stream.Seek(100, 0), 10);
    // Reading at the end returns -1 as a char and sets the end flag.
    EXPECT_EQ(stream.ReadByte(), char(-1));
    EXPECT_TRUE(stream.IsEof());
    EXPECT_EQ(stream.Seek(-3, 2), 7);
    char buffer[10];
    // Only 3 bytes remain after offset 7, so the read returns 3, not the 10 asked for.
    EXPECT_EQ(stream.Read(buffer, 10), 3);
    EXPECT_EQ(std::string(buffer, 3), "789");
    // A seek to before the start is clamped to 0.
    EXPECT_EQ(stream.Seek(-50, 1), 0);
}

TEST_F(FileStreamTest, ByteAndBlockReadsSeeTheWholeFile)
{
    const std::string content = Pattern(20000);
    dir.WriteFile("big.bin", content);
    {
        FileStream stream("big.bin", OPEN_READ | OPEN_THROUGH);
        std::string byBytes;
        char byte;
        // This overload returns false at the end, so the loop collects exactly the file's bytes.
        while (stream.ReadByte(byte))
            byBytes += byte;
        EXPECT_EQ(byBytes, content);
    }
    // Pieces of every size: inside the buffer, across its end, past it.
    FileStream stream("big.bin", OPEN_READ);
    std::string pieces;
    // The sizes add up to 21200, more than the 20000-byte file, so the last read of 8000 returns
    // only 6800.
    for (int size : { 1, 100, 4000, 5000, 4096, 3, 8000 }) {
        std::string piece(static_cast<size_t>(size), '\0');
        // `PeekByte` does not advance, so it must equal the first byte the next read returns.
        char peeked = stream.PeekByte();
        int got = stream.Read(piece.data(), size);
        ASSERT_GT(got, 0);
        EXPECT_EQ(piece[0], peeked);
        pieces += piece.substr(0, static_cast<size_t>(got));
    }
    EXPECT_EQ(pieces, content.substr(0, pieces.size()));
    EXPECT_EQ(stream.GetPosition(), int(pieces.size()));
}

TEST_F(FileStreamTest, WritesLandWhenTheStreamCloses)
{
    {
        FileStream stream("out.txt", OPEN_CREATE_ALWAYS);
        stream.Write("abcde", 5);
        // Seeking back inside the unflushed data and writing one byte overwrites it in place, and
        // the size stays 5.
        EXPECT_EQ(stream.Seek(2, 0), 2);
        stream.WriteByte('X');
        EXPECT_EQ(stream.GetSize(), 5);
    }
    EXPECT_EQ(dir.ReadFile("out.txt"), "abXde");

    {
        FileStream stream("sized.txt", OPEN_CREATE_ALWAYS | OPEN_WRITE);
        // Adding `OPEN_WRITE` to the create flags gives a 16384-byte buffer, compared with 4096
        // for the create flags alone below.
        EXPECT_EQ(stream.GetBufferSize(), 16384);
        stream.WriteString("hello world");
        // Cutting the size from 11 to 5 pulls the position back to 5, so the next write follows
        // "hello".
        stream.SetSize(5);
        EXPECT_EQ(stream.GetPosition(), 5);
        stream.WriteCString("!");
        // Growing to 8 fills the new tail with zero bytes.
        stream.SetSize(8);
    }
    EXPECT_EQ(dir.ReadFile("sized.txt"), std::string("hello!\0\0", 8));
}

TEST_F(FileStreamTest, ReadsAfterALargeWriteSeeTheNewBytes)
{
    FileStream stream("mixed.bin", OPEN_CREATE_ALWAYS);
    stream.Write(Pattern(100).data(), 100);
    stream.Seek(0, 0);
    char head[10];
    // This read fills the read buffer with the old bytes that the large write is about to replace.
    ASSERT_EQ(stream.Read(head, 10), 10);
    // At least a buffer's size goes straight to the file.
    const std::string large(5000, 'Q');
    stream.Seek(0, 0);
    // At 5000 bytes the write is larger than the 4096-byte buffer, and the read after it must
    // still return Qs rather than stale buffered bytes.
    stream.Write(large.data(), 5000);
    stream.Seek(0, 0);
    std::string back(5000, '\0');
    EXPECT_EQ(stream.Read(back.data(), 20), 20);
    EXPECT_EQ(back.substr(0, 20), std::string(20, 'Q'));
    EXPECT_EQ(stream.GetSize(), 5000);
}

TEST_F(FileStreamTest, SeekingPastTheEndOfAWritableFileGrowsIt)
{
    {
        FileStream stream("grow.bin", OPEN_CREATE_ALWAYS);
        // On a writable stream the seek goes past the end of the file instead of being clamped,
        // and the 10 skipped bytes read back as zeros.
        EXPECT_EQ(stream.Seek(10, 0), 10);
        stream.WriteByte('z');
    }
    EXPECT_EQ(dir.ReadFile("grow.bin"), std::string(10, '\0') + "z");
}

TEST_F(FileStreamTest, BufferSizesRoundToWholeBlocks)
{
    dir.WriteFile("f", "x");
    struct Case {
        int asked, capacity;
    };
    // Sizes are kept to multiples of 512 within 512 to 32768. 100 rises to 512, 1000 falls to 512,
    // 5000 falls to 4608 (9×512), and 40000 is capped at 32768.
    for (Case c : { Case { 100, 512 }, Case { 1000, 512 }, Case { 5000, 4608 }, Case { 40000, 32768 },
             Case { 4096, 4096 } }) {
        FileStream stream("f", OPEN_READ);
        stream.SetBufferSize(c.asked);
        EXPECT_EQ(stream.GetBufferSize(), c.capacity) << c.asked;
        // The stream still reads correctly after its buffer has been resized.
        EXPECT_EQ(stream.ReadByte(), 'x');
    }
    FileStream writer("w", OPEN_CREATE_ALWAYS & ~OPEN_READ);
    // Removing `OPEN_READ` has no effect, because completing the create flags puts it back.
    EXPECT_EQ(writer.GetBufferSize(), 4096) << "create flags imply reading";
    FileStream writeOnly("f", OPEN_WRITE);
    EXPECT_EQ(writeOnly.GetBufferSize(), 16384);
}

using FileStreamDeathTest = FileStreamTest;

TEST_F(FileStreamDeathTest, FailuresNameTheFile)
{
    // Each kind of misuse exits with code 1. The regexes escape parentheses because they are
    // matched as patterns.
    EXPECT_EXIT(FileStream("missing.txt", OPEN_READ), testing::ExitedWithCode(1),
        "Failed to create file stream \\(\"missing.txt\"\\). File or directory not found");
    dir.WriteFile("r.txt", "r");
    EXPECT_EXIT(
        {
            FileStream stream("r.txt", OPEN_READ);
            stream.Write("x", 1);
        },
        testing::ExitedWithCode(1), "Zobrel::FileStream.Write\\(\\): Trying to write data to read-only stream");
    EXPECT_EXIT(
        {
            FileStream stream("r.txt", OPEN_READ);
            stream.SetSize(0);
        },
        testing::ExitedWithCode(1), "failed to set FileStream size because it was created only for reading");
    EXPECT_EXIT(
        {
            FileStream stream("r.txt", OPEN_READ);
            stream.Read(nullptr, 1);
        },
        testing::ExitedWithCode(1), "Zobrel::FileStream.Read\\(\\): buffer is NULL");
}

} // namespace
} // namespace Zobrel
