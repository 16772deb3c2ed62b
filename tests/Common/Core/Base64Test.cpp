/*
 * Tests Base64Encode and Base64Decode through in-memory TextStreams: padding, line breaks,
 * tolerant decoding, and starting at the stream's current position. Encode and Decode wrap a
 * string as the input stream and return the output bytes; Encode's line length defaults to 72.
 */
#include "Common/Core/Base64.h"
#include "tests/Common/Core/TextStream.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zobrel;

namespace {

using Zobrel::Testing::TextStream;

std::string Encode(const std::string& bytes, int lineLength = 72)
{
    TextStream input { bytes };
    TextStream output;
    Base64Encode(input, output, lineLength);
    return output.bytes;
}

std::string Decode(const std::string& text)
{
    TextStream input { text };
    TextStream output;
    Base64Decode(input, output);
    return output.bytes;
}

TEST(Base64Test, EncodesWithPaddingAndLineEnds)
{
    EXPECT_EQ(Encode(""), "");
    EXPECT_EQ(Encode("M"), "TQ==\r\n");
    EXPECT_EQ(Encode("Ma"), "TWE=\r\n");
    EXPECT_EQ(Encode("Man"), "TWFu\r\n");
    EXPECT_EQ(Encode(std::string("\xFF\x00\xFE", 3)), "/wD+\r\n");
}

TEST(Base64Test, BreaksLinesAfterWholeBlocks)
{
    // 54 bytes make exactly 72 characters, one full line, plus CR LF.
    const std::string full = Encode(std::string(54, 'x'));
    EXPECT_EQ(full.size(), 74u);
    EXPECT_EQ(full.find("\r\n"), 72u);

    // One more byte starts a second line holding a single padded block.
    const std::string longer = Encode(std::string(55, 'x'));
    EXPECT_EQ(longer.size(), 74u + 6u);
    EXPECT_EQ(longer.substr(72), "\r\neA==\r\n");

    // Lines hold whole 4-character blocks: a limit of 3 still gets one block per line, and a limit
    // of 9 fits two blocks.
    EXPECT_EQ(Encode("abcdef", 3), "YWJj\r\nZGVm\r\n");
    EXPECT_EQ(Encode("abcdef", 9), "YWJjZGVm\r\n");
}

TEST(Base64Test, DecodesWhateverSurroundsTheAlphabet)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    const std::string text = Encode(all);
    EXPECT_EQ(Decode(text), all);

    std::string withoutLineEnds = text;
    std::erase(withoutLineEnds, '\r');
    std::erase(withoutLineEnds, '\n');
    EXPECT_EQ(Decode(withoutLineEnds), all);

    // Characters outside the alphabet, including spaces, line ends and '=', are skipped wherever
    // they stand.
    EXPECT_EQ(Decode("TW Fu\r\n"), "Man");
    EXPECT_EQ(Decode("T=W=F=u"), "Man");
    EXPECT_EQ(Decode("TQ"), "M");
    EXPECT_EQ(Decode("TWFuT"), "Man"); // 4n + 1 characters give 3n bytes
    EXPECT_EQ(Decode(""), "");
    // Input with no alphabet characters gives no bytes.
    EXPECT_EQ(Decode("\r\n==\x80"), "");
}

TEST(Base64Test, StartsAtTheCurrentPosition)
{
    TextStream input { "skipTWFu" };
    // Decoding begins at position 4, skipping the first four characters.
    input.position = 4;
    TextStream output;
    Base64Decode(input, output);
    EXPECT_EQ(output.bytes, "Man");
}

} // namespace
