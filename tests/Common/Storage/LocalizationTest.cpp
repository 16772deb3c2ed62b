/*
 * Tests `Localization`, which reads and writes dictionary files where each "[key]" starts an entry
 * and its text runs up to the next bracket. `Load` writes the given bytes into the mounted folder
 * and parses them into a fresh dictionary. Keys are case-sensitive, while file names resolve
 * regardless of case. `DetectByteOrder` reads a leading signature and leaves the stream just past
 * it. A signature the loader does not support is fatal.
 */
#include "Common/Storage/Localization.h"
#include "Common/Storage/MemoryStream.h"
#include "tests/Common/Storage/StorageFixture.h"

#include <string>

namespace Zobrel {
namespace {

class LocalizationTest : public VandrilTest::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        bundles->MountDirectory(dir.Path());
    }

    Localization Load(const std::string& bytes)
    {
        dir.WriteFile("Dictionary.txt", bytes);
        Localization dictionary;
        dictionary.Load("Dictionary.txt");
        return dictionary;
    }
};

TEST_F(LocalizationTest, EntriesTakeTheTextUpToTheNextBracket)
{
    // The same dictionary is parsed with LF and with CRLF line breaks, and both give identical
    // entries.
    for (const char* lineBreak : { "\n", "\r\n" }) {
        std::string br = lineBreak;
        Localization dictionary
            = Load("\xEF\xBB\xBF" "Heading\n[Hello]" + br + "Bonjour" + br + br + "[Bye]" + br + "Au revoir");
        EXPECT_EQ(dictionary.GetEntry("Hello"), "Bonjour");
        EXPECT_EQ(dictionary.GetEntry("Bye"), "Au revoir");
        // Keys are matched exactly, so "hello" finds nothing.
        EXPECT_EQ(dictionary.GetEntry("hello"), "");
        EXPECT_EQ(dictionary.GetEntry("Heading"), "");
    }
}

TEST_F(LocalizationTest, OnlyOneLeadingAndTwoTrailingLineBreaksGo)
{
    // Spaces around values are kept. "[three]" loses one leading and two trailing breaks, keeping
    // "\ntext\n". A repeated key keeps its last text, and "[open" at the end of the file makes no
    // entry.
    Localization dictionary = Load("[a] x [b] y[three]\n\ntext\n\n\n[k]  v[]skipped[same]1[same]2[open");
    EXPECT_EQ(dictionary.GetEntry("a"), " x ");
    EXPECT_EQ(dictionary.GetEntry("b"), " y");
    EXPECT_EQ(dictionary.GetEntry("three"), "\ntext\n");
    EXPECT_EQ(dictionary.GetEntry("k"), "  v");
    EXPECT_EQ(dictionary.GetEntry(""), "");
    EXPECT_EQ(dictionary.GetEntry("same"), "2");
    EXPECT_EQ(dictionary.GetEntry("open"), "") << "a file ending in a key";
}

TEST_F(LocalizationTest, SavedDictionariesLoadBack)
{
    Localization dictionary;
    dictionary.SetEntry("title", "Game [beta]");
    dictionary.SetEntry("b", "two\nlines");
    dictionary.Save("Out.txt");
    // Keys are written in sorted order, each as "[key]\nvalue\n\n" after the signature. Brackets
    // inside a value become parentheses, so "Game [beta]" can no longer start a new key.
    EXPECT_EQ(dir.ReadFile("Out.txt"), "\xEF\xBB\xBF[b]\ntwo\nlines\n\n[title]\nGame (beta)\n\n");

    Localization loaded;
    // The saved file was "Out.txt" and is loaded as "out.txt", so file lookup ignores case.
    loaded.Load("out.txt");
    EXPECT_EQ(loaded.GetEntry("title"), "Game (beta)");
    EXPECT_EQ(loaded.GetEntry("b"), "two\nlines");
    loaded.Clear();
    EXPECT_EQ(loaded.GetEntry("b"), "");
    // Loading a missing file is not fatal and leaves the cleared dictionary empty.
    loaded.Load("Missing.txt");
    EXPECT_EQ(loaded.GetEntry("b"), "");
}

TEST(LocalizationByteOrderTest, SignaturesAreDetected)
{
    struct Case {
        std::string bytes;
        int order;
        int position;
    };
    // A full signature gives codes 1 to 4 and leaves the position after it. Partial signatures,
    // such as two of three bytes, give 0 with the position back at the start.
    const Case cases[] = {
        { "", 0, 0 },
        { "a", 0, 1 },
        { "ab", 0, 0 },
        { "\xEF\xBB\xBFx", 1, 3 },
        { "\xEF\xBBx", 0, 0 },
        { "\xFE\xFFx", 2, 2 },
        { "\xFF\xFEx", 3, 2 },
        { std::string("\0\0\xFE\xFF", 4), 4, 4 },
        { std::string("\0\0\xFE", 3), 0, 0 },
    };
    for (const Case& c : cases) {
        MemoryStream stream(c.bytes.data(), static_cast<int>(c.bytes.size()), 0);
        EXPECT_EQ(Localization::DetectByteOrder(stream), c.order) << c.bytes.size();
        EXPECT_EQ(stream.GetPosition(), c.position) << c.bytes.size();
    }
}

using LocalizationDeathTest = LocalizationTest;

TEST_F(LocalizationDeathTest, WideFilesAreFatal)
{
    // This two-byte signature is one the loader rejects, so it exits with code 1 and names the
    // file.
    EXPECT_EXIT(Load("\xFF\xFE[\0k\0]\0"), testing::ExitedWithCode(1), "Unsupported byte order in 'Dictionary.txt'");
}

} // namespace
} // namespace Zobrel
