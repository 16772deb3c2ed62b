/*
 * Checks the path helpers by tables of inputs and expected outputs. Normalization turns
 * backslashes into slashes, drops '.' and empty segments, cancels '..' against earlier segments
 * and upper-cases a prefix before ':'. The other helpers split a path into file name, extension,
 * parent folder and branch. Each table loop reports the failing input alongside the mismatch.
 */
#include "Common/Core/Paths.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zobrel;

namespace {

// One input path and the text expected back. Every table in this file uses it.
struct PathCase {
    const char* path;
    const char* expected;
};

TEST(PathsTest, Normalization)
{
    // A '..' with nothing left to cancel is kept, and a trailing '.' leaves a trailing slash.
    // Names that merely contain dots are untouched, and a '..' after a leading '/' loses the
    // slash: "/.." gives "..".
    const PathCase cases[] = {
        { "c:\\Games\\X", "C:/Games/X" },
        { "data:a\\..\\b", "DATA:b" },
        { "a/b/../c", "a/c" },
        { "./a/./b", "./a/b" },
        { ".\\a", "./a" },
        { "../../a", "../../a" },
        { "a/../../b", "../b" },
        { "a/..", "" },
        { "a/b/.", "a/b/" },
        { "a//b/", "a/b/" },
        { "a/.//b", "a/b" },
        { ".hidden/a", ".hidden/a" },
        { "a/..x/b", "a/..x/b" },
        { "a/b.c/d", "a/b.c/d" },
        { "/..", ".." },
        { "/a/b", "/a/b" },
        { "", "" },
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(GetNormalizedPath(c.path), c.expected) << c.path;
}

// Each ".." above the start is appended, not copied with all before it: a
// script's path of 200,000 of them took minutes.
TEST(PathsTest, ALongClimbAboveTheStartStaysWhole)
{
    // The expected text is built in the same loop as the input. Its '..' segments are joined by
    // single slashes, and the last one is followed directly by "/a".
    constexpr int CLIMBS = 200'000;
    std::string path;
    std::string expected;
    for (int i = 0; i < CLIMBS; ++i) {
        path += "../";
        expected += i == 0 ? ".." : "/..";
    }
    EXPECT_EQ(GetNormalizedPath(path + "a"), expected + "/a");
}

TEST(PathsTest, SlashingAndJoining)
{
    // Runs of either separator collapse into one slash, but '.' segments stay; only normalization
    // removes them.
    EXPECT_EQ(GetCorrectlySlashedPath("a\\\\b//c/./"), "a/b/c/./");
    EXPECT_EQ(ConcatPaths("", "a\\b"), "a/b");
    EXPECT_EQ(ConcatPaths("a/", "/b"), "a/b");
    // ConcatPaths also normalizes: "a/b" joined with "../c" climbs out of b.
    EXPECT_EQ(ConcatPaths("a/b", "../c"), "a/c");
}

TEST(PathsTest, Absoluteness)
{
    // A drive or mount prefix makes a path absolute only when a slash follows the colon. A leading
    // slash of either kind is absolute on its own.
    for (const char* path : { "C:/x", "/x", "\\x", "data:/x" })
        EXPECT_TRUE(IsPathAbsolute(path)) << path;
    for (const char* path : { "C:x", "a/b", "", "name" })
        EXPECT_FALSE(IsPathAbsolute(path)) << path;
}

TEST(PathsTest, FileNameParts)
{
    EXPECT_EQ(ExtractFileFullName("a/b.txt"), "b.txt");
    EXPECT_EQ(ExtractFileFullName("a\\b/"), "b");
    EXPECT_EQ(ExtractFileFullName("C:b"), "b");
    // Only the last extension is dropped, a leading dot starts an extension, and dots in folder
    // names are ignored.
    EXPECT_EQ(ExtractFileName("c.tar.gz"), "c.tar");
    EXPECT_EQ(ExtractFileName(".hidden"), "");
    EXPECT_EQ(ExtractFileName("dir.x/name"), "name");

    // A trailing slash is skipped before the search, and a dot in a folder name does not count as
    // an extension.
    const PathCase extensions[] = {
        { "a/b.txt", "txt" },
        { "a.txt/", "txt" },
        { "file.", "" },
        { "a.b/c", "" },
        { "", "" },
    };
    for (const PathCase& c : extensions)
        EXPECT_EQ(ExtractFileExtension(c.path), c.expected) << c.path;

    EXPECT_EQ(ExtractFilePath("a/b/c"), "a/b");
    // The parent of "/c" is empty, not "/", unlike the branch of "/a" below.
    EXPECT_EQ(ExtractFilePath("/c"), "");
    EXPECT_EQ(ExtractFilePath("c"), "");
}

TEST(PathsTest, Branches)
{
    // A branch is everything up to and including the last separator once one trailing slash is set
    // aside: "a/b/" gives "a/". A bare root stays whole, and "C:x" keeps just "C:".
    const PathCase cases[] = {
        { "a\\b\\c", "a/b/" },
        { "a/b/", "a/" },
        { "a", "" },
        { "/a", "/" },
        { "/", "/" },
        { "C:/a", "C:/" },
        { "C:/a/b", "C:/a/" },
        { "C:x", "C:" },
        { "", "" },
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(ExtractBranch(c.path), c.expected) << c.path;
}

TEST(PathsTest, WithoutExtension)
{
    // A leading dot starts an extension here too, so ".hidden" and "C:/.x" lose the whole file
    // name.
    const PathCase cases[] = {
        { "a\\b.txt", "a/b" },
        { "x.tar.gz", "x.tar" },
        { "a/b/", "a/b" },
        { "a.b/c", "a.b/c" },
        { ".hidden", "" },
        { "C:/.x", "C:/" },
        { "", "" },
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(ExtractPathWithoutExtension(c.path), c.expected) << c.path;
}

} // namespace
