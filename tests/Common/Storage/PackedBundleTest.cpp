/*
 * Builds packed bundles through PackedBundle and checks the bytes they leave on disk, how names
 * and folders are looked up and listed, how reads, seeks and writes behave, and how the file holds
 * up when it is rewritten or its writer is killed. Helpers in the fixture write whole files into a
 * bundle and read them back, so each test states its expectations as plain strings. A bundle
 * opened for writing reaches the disk only when it is closed: some tests depend on that order, and
 * others reopen the file to see what was saved. A forked writer with a file system that kills its
 * own process probes every step of saving.
 */
#include "Common/Core/InstalledService.h"
#include "Common/Storage/PackedBundle.h"
#include "tests/Common/Storage/StorageFixture.h"

#include <gmock/gmock.h>

#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Zobrel {
namespace {

using VandrilTest::ReadWholeFile;

// The bundle's 32-bit fields as little-endian bytes, so expected layouts can be written as
// concatenated strings.
std::string Word(std::uint32_t value)
{
    return VandrilTest::LittleEndianWord(value);
}

std::string Quad(std::uint64_t value)
{
    // Low word first, then high word: Quad(24) is the byte 0x18 followed by seven zero bytes.
    return Word(static_cast<std::uint32_t>(value)) + Word(static_cast<std::uint32_t>(value >> 32));
}

// Each test gets a fresh temporary folder; At names a path inside it.
class PackedBundleTest : public VandrilTest::StorageTest {
protected:
    // Writes a new bundle holding the given files.
    void MakeBundle(const std::string& name, const std::map<std::string, std::string>& files)
    {
        // Files go in std::map order, which compares bytes, and the bundle is written when
        // `bundle` is destroyed at the end of this function.
        auto bundle = PackedBundle::Open(At(name), OPEN_CREATE_ALWAYS);
        // ASSERT_NE returns only from this helper, so the calling test goes on after a failure
        // here.
        ASSERT_NE(bundle, nullptr);
        for (const auto& [path, bytes] : files)
            Put(*bundle, path, bytes);
    }

    static void Put(Bundle& bundle, const std::string& path, const std::string& bytes, int flags = OPEN_CREATE_ALWAYS)
    {
        FileHandle* handle = bundle.OpenFile(path, flags);
        ASSERT_NE(handle, nullptr) << path;
        // A short write fails the check, but the handle is still closed.
        EXPECT_EQ(bundle.WriteFile(handle, bytes.data(), static_cast<int>(bytes.size())), int(bytes.size()));
        bundle.CloseFile(handle);
    }

    // Returns "<missing>" or "<unreadable>" instead of throwing, so a failed lookup shows up as a
    // readable mismatch in the assertion.
    static std::string Get(Bundle& bundle, const std::string& path)
    {
        FileHandle* handle = bundle.OpenFile(path, OPEN_READ);
        if (!handle)
            return "<missing>";
        // The buffer is sized from the handle's reported length, so an empty file reads as an
        // empty string.
        std::string bytes(static_cast<size_t>(bundle.GetFileSize(handle)), '\0');
        int got = bundle.ReadFile(handle, bytes.data(), static_cast<int>(bytes.size()));
        bundle.CloseFile(handle);
        return got == int(bytes.size()) ? bytes : "<unreadable>";
    }
};

TEST_F(PackedBundleTest, NewBundlesHaveTheExactLayout)
{
    // With no files, the 24-byte header is followed at once by a zero count and a zero name-table
    // size: 32 bytes in all, with the directory offset at 24.
    MakeBundle("empty.dat", {});
    EXPECT_EQ(ReadWholeFile(At("empty.dat")),
        Word(0xECEDDECE) + Word(1) + Quad(24) + Word(0) + Word(0) + Word(0) + Word(0));

    MakeBundle("one.dat", { { "a.txt", "abc" } });
    // Sizes add up as 24 for the header, 3 for the data, 4 for the count, 24 for the one entry, 4
    // for the table size and 6 for the name with its terminating zero, which gives 65. The
    // directory offset is 27, just past "abc".
    std::string expected = Word(0xECEDDECE) + Word(1) + Quad(27) + Word(0) + Word(0) + "abc" + Word(1) + Quad(24)
        + Quad(3) + Word(0) + Word(0) + Word(6) + std::string("a.txt\0", 6);
    EXPECT_EQ(ReadWholeFile(At("one.dat")), expected);
    EXPECT_EQ(expected.size(), 65u);
}

TEST_F(PackedBundleTest, LookupsIgnoreCaseAndTrailingSeparators)
{
    MakeBundle("b.dat", { { "a.txt", "abc" }, { "x/y.bin", "y" }, { "fonts/A.fnt", "font" } });
    auto bundle = PackedBundle::Open(At("b.dat"), OPEN_READ);
    ASSERT_NE(bundle, nullptr);
    // Case and a trailing slash are ignored, and a backslash counts as a separator, so all four
    // spellings reach the stored entries.
    EXPECT_EQ(Get(*bundle, "A.TXT"), "abc");
    EXPECT_EQ(Get(*bundle, "a.txt/"), "abc");
    EXPECT_EQ(Get(*bundle, "x\\y.bin"), "y");
    EXPECT_EQ(Get(*bundle, "Fonts/A.fnt"), "font");
    EXPECT_EQ(bundle->GetFileSizeByName("X/Y.BIN"), 1);
    // Unknown names report a size of -1 and not 0, so they cannot be mistaken for empty files.
    EXPECT_EQ(bundle->GetFileSizeByName("nothing"), -1);

    // The empty path is the root, and it exists only as a directory.
    EXPECT_TRUE(bundle->PathExists("", FIND_DIRECTORY));
    EXPECT_FALSE(bundle->PathExists("", FIND_FILE));
    EXPECT_TRUE(bundle->PathExists("a.txt", FIND_FILE));
    EXPECT_FALSE(bundle->PathExists("a.txt", FIND_DIRECTORY));

    std::vector<std::string> names;
    // A non-recursive listing of the root returns only top-level files, so "x/y.bin" and
    // "fonts/A.fnt" are left out.
    EXPECT_TRUE(bundle->GetDirectoryContents(names, "", FIND_FILE, false));
    EXPECT_EQ(names, std::vector<std::string> { "a.txt" });
    names.clear();
    EXPECT_TRUE(bundle->GetDirectoryContents(names, "Fonts", FIND_FILE, true));
    // Lookups fold case but listings do not, so "Fonts" matches no stored folder while "fonts"
    // matches one. Names come back relative to the listed folder.
    EXPECT_TRUE(names.empty()) << "listing compares with case";
    EXPECT_TRUE(bundle->GetDirectoryContents(names, "fonts", FIND_FILE, true));
    EXPECT_EQ(names, std::vector<std::string> { "A.fnt" });
}

// Letters beyond A to Z fold too, also in a bundle written to, where each
// new name must be found in its other spellings at once.
TEST_F(PackedBundleTest, LookupsIgnoreTheCaseOfLettersBeyondAscii)
{
    auto bundle = PackedBundle::Open(At("u.dat"), OPEN_CREATE_ALWAYS);
    // Putting "ÄRGER/ÖL.TXT" then replaces this entry instead of adding a second one, and the
    // listing below keeps the first spelling.
    Put(*bundle, "Ärger/Öl.txt", "1");
    EXPECT_EQ(Get(*bundle, "äRGER/öL.TXT"), "1");
    Put(*bundle, "ÄRGER/ÖL.TXT", "2");
    Put(*bundle, "σοφία.txt", "3");
    EXPECT_EQ(Get(*bundle, "Ärger/Öl.txt"), "2");
    EXPECT_EQ(Get(*bundle, "ΣΟΦΊΑ.TXT"), "3");
    // Folding changes case only: an Ö without its dots is a different letter.
    EXPECT_EQ(Get(*bundle, "Ärger/Ol.txt"), "<missing>");
    EXPECT_TRUE(bundle->PathExists("ärger", FIND_DIRECTORY));
    std::vector<std::string> names;
    // A recursive listing of the root returns full paths, with files only.
    bundle->GetDirectoryContents(names, "", FIND_FILE, true);
    EXPECT_EQ(names, (std::vector<std::string> { "Ärger/Öl.txt", "σοφία.txt" }));
}

// A bundle packed without entries for its folders has the folders its
// files' names pass through: found, and listed once each, like folders
// with entries of their own.
TEST_F(PackedBundleTest, FileNamesMakeTheirFolders)
{
    // None of these names has a folder entry of its own. "Images.txt" shares a prefix with the
    // folder "Images" but must stay a file.
    MakeBundle("f.dat", { { "Images/Corner.png", "c" }, { "Images/ui/Button.png", "b" }, { "Images.txt", "t" },
                            { "Ärger/Öl.txt", "o" } });
    auto bundle = PackedBundle::Open(At("f.dat"), OPEN_READ);
    ASSERT_NE(bundle, nullptr);
    for (const char* folder : { "Images", "images/", "IMAGES/UI", "ärger" }) {
        EXPECT_TRUE(bundle->PathExists(folder, FIND_DIRECTORY)) << folder;
        EXPECT_TRUE(bundle->PathExists(folder, FIND_FILE_DIRECTORY)) << folder;
        EXPECT_FALSE(bundle->PathExists(folder, FIND_FILE)) << folder;
    }
    // A folder is only a whole run of path components ending before a separator. Partial names,
    // file names and names without their extension are not folders.
    for (const char* name : { "Imag", "Images/Corner", "Images/Corner.png", "Images.txt", "Ärger/Öl" })
        EXPECT_FALSE(bundle->PathExists(name, FIND_DIRECTORY)) << name;

    std::vector<std::string> names;
    bundle->GetDirectoryContents(names, "", FIND_DIRECTORY, true);
    EXPECT_THAT(names, testing::UnorderedElementsAre("Images", "Images/ui", "Ärger"));
    names.clear();
    // Non-recursive, so "Images/ui" is not listed, and "Images" is listed once even though two
    // files pass through it.
    bundle->GetDirectoryContents(names, "", FIND_FILE_DIRECTORY, false);
    EXPECT_THAT(names, testing::UnorderedElementsAre("Images.txt", "Images", "Ärger"));
    names.clear();
    bundle->GetDirectoryContents(names, "Images", FIND_DIRECTORY, false);
    EXPECT_THAT(names, testing::UnorderedElementsAre("ui"));
}

TEST_F(PackedBundleTest, DirectoriesListAndNest)
{
    auto bundle = PackedBundle::Open(At("d.dat"), OPEN_CREATE_ALWAYS);
    // With the second argument true, missing parents are created too. Without it, "p/q" fails
    // because "p" does not exist.
    EXPECT_TRUE(bundle->CreateDirectory("ui/icons", true));
    EXPECT_FALSE(bundle->CreateDirectory("p/q", false));
    Put(*bundle, "ui/icons/i.png", "i");
    Put(*bundle, "ui/a.png", "a");
    // A path that already names a file cannot become a folder.
    EXPECT_FALSE(bundle->CreateDirectory("ui/a.png", false));
    // OPEN_CREATE_PARENTS lets opening a file create its missing folders, as CreateDirectory does
    // when its second argument is true.
    Put(*bundle, "made/by/open.txt", "o", OPEN_CREATE_ALWAYS | OPEN_CREATE_PARENTS);
    EXPECT_TRUE(bundle->PathExists("made/by", FIND_DIRECTORY));

    std::vector<std::string> names;
    bundle->GetDirectoryContents(names, "", FIND_FILE_DIRECTORY, true);
    // The list is compared in exact order: each folder comes right before its contents.
    EXPECT_EQ(names, (std::vector<std::string> { "made", "made/by", "made/by/open.txt", "ui", "ui/a.png", "ui/icons",
                         "ui/icons/i.png" }));
    names.clear();
    bundle->GetDirectoryContents(names, "ui", FIND_FILE_DIRECTORY, false);
    EXPECT_EQ(names, (std::vector<std::string> { "a.png", "icons" }));
}

TEST_F(PackedBundleTest, ReadsStopAtTheFileEndAndSeeksClamp)
{
    // f.bin is 95 bytes, and g.bin is stored after it, so reads that ran past f.bin's end would
    // return g.bin's bytes.
    MakeBundle("r.dat", { { "f.bin", std::string(95, 'z') }, { "g.bin", "after" } });
    auto bundle = PackedBundle::Open(At("r.dat"), OPEN_READ);
    FileHandle* handle = bundle->OpenFile("f.bin", OPEN_READ);
    ASSERT_NE(handle, nullptr);
    char buffer[100];
    EXPECT_EQ(bundle->SeekFile(handle, 90, 0), 90);
    // Only 95 − 90 = 5 bytes are left, so a 100-byte request returns 5 and leaves the handle at
    // the end of the file.
    EXPECT_EQ(bundle->ReadFile(handle, buffer, 100), 5);
    EXPECT_TRUE(bundle->IsFileAtEof(handle));
    EXPECT_EQ(bundle->ReadFile(handle, buffer, 100), 0);
    // A null buffer is an error (-1), not a zero-length read.
    EXPECT_EQ(bundle->ReadFile(handle, nullptr, 1), -1);
    // Origin 0 counts from the start, and a negative target is clamped to 0.
    EXPECT_EQ(bundle->SeekFile(handle, -3, 0), 0);
    // Origin 2 counts from the file's end: 95 − 5 = 90. Origin 1 counts from the current position,
    // so an offset of 0 reports that position.
    EXPECT_EQ(bundle->SeekFile(handle, -5, 2), 90);
    EXPECT_EQ(bundle->SeekFile(handle, 0, 1), 90);
    bundle->CloseFile(handle);
}

TEST_F(PackedBundleTest, CreateNewRewritesOnlyExistingFiles)
{
    auto bundle = PackedBundle::Open(At("w.dat"), OPEN_CREATE_ALWAYS);
    // OPEN_CREATE_NEW only replaces a file that already exists. For a missing name it returns
    // null.
    EXPECT_EQ(bundle->OpenFile("missing.txt", OPEN_CREATE_NEW), nullptr);
    Put(*bundle, "f.txt", "first");
    Put(*bundle, "f.txt", "2nd", OPEN_CREATE_NEW);
    EXPECT_EQ(Get(*bundle, "f.txt"), "2nd");

    FileHandle* handle = bundle->OpenFile("g.txt", OPEN_CREATE_ALWAYS);
    // Seeking past the end of a write handle is allowed. Writing at 4 makes the file 5 bytes long,
    // with bytes 0 to 3 filled with zeros.
    EXPECT_EQ(bundle->SeekFile(handle, 4, 0), 4);
    EXPECT_EQ(bundle->WriteFile(handle, "x", 1), 1);
    EXPECT_EQ(bundle->SeekFile(handle, 2, 0), 2);
    // The file is cut at the current position, 2, which keeps two of the zero bytes and drops the
    // "x".
    EXPECT_TRUE(bundle->SetEndOfFile(handle));
    bundle->CloseFile(handle);
    EXPECT_EQ(Get(*bundle, "g.txt"), std::string(2, '\0'));
}

TEST_F(PackedBundleTest, RewritingKeepsEveryOtherFile)
{
    MakeBundle("keep.dat", { { "a.txt", "aaa" }, { "b.txt", "bbb" }, { "c.txt", "ccc" } });
    {
        // READ together with WRITE on an existing bundle keeps its contents and allows new files
        // to be added.
        auto bundle = PackedBundle::Open(At("keep.dat"), OPEN_READ | OPEN_WRITE);
        ASSERT_NE(bundle, nullptr);
        // Longer than before: written in place it would run into b.txt.
        Put(*bundle, "a.txt", "a much longer text");
        Put(*bundle, "d.txt", "ddd");

        // Until this bundle is closed, the file on disk is the old bundle.
        auto old = PackedBundle::Open(At("keep.dat"), OPEN_READ);
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(Get(*old, "a.txt"), "aaa");
        EXPECT_EQ(Get(*old, "b.txt"), "bbb");
        EXPECT_FALSE(old->PathExists("d.txt", FIND_FILE));
    }
    auto bundle = PackedBundle::Open(At("keep.dat"), OPEN_READ);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(Get(*bundle, "a.txt"), "a much longer text");
    EXPECT_EQ(Get(*bundle, "b.txt"), "bbb");
    EXPECT_EQ(Get(*bundle, "c.txt"), "ccc");
    EXPECT_EQ(Get(*bundle, "d.txt"), "ddd");
}

TEST_F(PackedBundleTest, RewrittenBundlesStayUnderTwiceTheirLiveSize)
{
    const std::string big(2000, 'b');
    // The large untouched file makes the live size mostly fixed, while save.txt is rewritten every
    // session.
    MakeBundle("saves.dat", { { "big.bin", big }, { "save.txt", "v0" } });
    std::int64_t largest = 0;
    for (int round = 1; round <= 100; ++round) {
        auto bundle = PackedBundle::Open(At("saves.dat"), OPEN_READ | OPEN_WRITE);
        ASSERT_NE(bundle, nullptr) << round;
        // Each version is 302 to 304 bytes. A hundred rewrites add about 30 KB, far more than
        // twice the roughly 2.3 KB of live data, so the bound below holds only if stale copies are
        // dropped.
        Put(*bundle, "save.txt", "v" + std::to_string(round) + std::string(300, 's'));
        // Even rounds create slot0 and odd rounds slot1. From round 3 on, each call names a folder
        // that already exists.
        bundle->CreateDirectory("slot" + std::to_string(round % 2), false);
        bundle.reset();
        // The size is read only after reset(), once the session has been saved.
        largest = std::max(largest, fs->GetFileSizeByName(At("saves.dat")));
    }
    auto bundle = PackedBundle::Open(At("saves.dat"), OPEN_READ);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(Get(*bundle, "big.bin"), big);
    EXPECT_EQ(Get(*bundle, "save.txt"), "v100" + std::string(300, 's'));
    EXPECT_TRUE(bundle->PathExists("slot0", FIND_DIRECTORY));
    EXPECT_TRUE(bundle->PathExists("Slot1", FIND_DIRECTORY));
    // Once the last session has closed, the helper finds nothing left over beside the bundle.
    EXPECT_TRUE(VandrilTest::SavingLeftovers(At("saves.dat")).empty());

    // The live size is that of the same files written into a new bundle.
    auto fresh = PackedBundle::Open(At("fresh.dat"), OPEN_CREATE_ALWAYS);
    Put(*fresh, "big.bin", big);
    Put(*fresh, "save.txt", "v100" + std::string(300, 's'));
    fresh->CreateDirectory("slot1", false);
    fresh->CreateDirectory("slot0", false);
    fresh.reset();
    const std::int64_t live = fs->GetFileSizeByName(At("fresh.dat"));
    // Both the worst size seen and the final size are checked.
    EXPECT_LE(largest, 2 * live);
    EXPECT_LE(fs->GetFileSizeByName(At("saves.dat")), 2 * live);
}

TEST_F(PackedBundleTest, ClosingAReaderLeavesTheDirectoryAlone)
{
    auto bundle = PackedBundle::Open(At("rw.dat"), OPEN_CREATE_ALWAYS);
    Put(*bundle, "f.txt", "old");
    // This read handle still points at the old "old" entry when the file is replaced below.
    FileHandle* reader = bundle->OpenFile("f.txt", OPEN_READ);
    Put(*bundle, "f.txt", "newer");
    // Closing an outdated read handle must not bring back the directory entry it was opened on.
    bundle->CloseFile(reader);
    EXPECT_EQ(Get(*bundle, "f.txt"), "newer");
}

TEST_F(PackedBundleTest, UnchangedWritableBundlesAreNotRewritten)
{
    MakeBundle("same.dat", { { "a.txt", "aaa" } });
    std::string before = ReadWholeFile(At("same.dat"));
    // Opening for writing and closing without any change leaves the file's bytes exactly as they
    // were.
    PackedBundle::Open(At("same.dat"), OPEN_READ | OPEN_WRITE).reset();
    EXPECT_EQ(ReadWholeFile(At("same.dat")), before);
}

TEST_F(PackedBundleTest, DamagedDirectoriesAreRefused)
{
    MakeBundle("good.dat", { { "a.txt", "abc" } });
    const std::string good = ReadWholeFile(At("good.dat"));
    // Offsets into the 65-byte bundle: header 0-23, data 24-26, count 27,
    // entry 31-54 (name offset at 51), table size 55, names 59-64.
    struct Damage {
        const char* what;
        size_t at;
        std::string bytes;
    };
    // Worked against the 65-byte layout: 66 is past the end. 4 is inside the 24-byte header. A
    // count of 2 needs 48 bytes of entries from 31, which would end at 79. A table of 7 bytes from
    // 59 would end at 66. Name offset 6 equals the table size. Putting "x" at 64 removes the final
    // zero. Data at 24 with size 63 would end at 87. 24 plus 0x7FFFFFFFFFFFFFFF overflows a signed
    // 64-bit sum.
    const Damage damages[] = {
        { "directory past the end", 8, Quad(66) },
        { "directory inside the header", 8, Quad(4) },
        { "huge directory offset", 8, Quad(~0ull) },
        { "negative count", 27, Word(0x80000000u) },
        { "count beyond the file", 27, Word(2) },
        { "table beyond the file", 55, Word(7) },
        { "negative table size", 55, Word(0xFFFFFFFFu) },
        { "name outside the table", 51, Word(6) },
        { "unterminated names", 64, "x" },
        { "negative data offset", 31, Quad(~0ull) },
        { "data running past the end", 39, Quad(63) },
        { "data starting past the end", 31, Quad(66) },
        { "data size beyond any offset", 39, Quad(0x7FFFFFFFFFFFFFFFull) },
    };
    for (const Damage& damage : damages) {
        std::string bytes = good;
        // Each case changes one copy of the good bytes, so every damage is tested on its own.
        bytes.replace(damage.at, damage.bytes.size(), damage.bytes);
        dir.WriteFile("bad.dat", bytes);
        // The error is cleared first, so FS_BUNDLE_CORRUPTED can only come from this Open call.
        fs->SetLastError(0);
        EXPECT_EQ(PackedBundle::Open(At("bad.dat"), OPEN_READ), nullptr) << damage.what;
        EXPECT_EQ(fs->GetLastError(), FS_BUNDLE_CORRUPTED) << damage.what;
    }
    // A truncated directory is refused as well.
    dir.WriteFile("bad.dat", good.substr(0, 60));
    EXPECT_EQ(PackedBundle::Open(At("bad.dat"), OPEN_READ), nullptr);
}

TEST_F(PackedBundleTest, DirectoriesOutOfNameOrderAreRefused)
{
    // The data takes bytes 24 to 29, so the directory starts at 30: the count at 30 and two
    // 24-byte entries at 34 and 58, with the table size at 82.
    MakeBundle("sorted.dat", { { "a.txt", "aaa" }, { "B.txt", "bbb" } });
    std::string bytes = ReadWholeFile(At("sorted.dat"));
    // Directory at 30: the count, then the entries of a.txt and B.txt.
    ASSERT_EQ(bytes.substr(8, 8), Quad(30));
    const std::string first = bytes.substr(34, 24), second = bytes.substr(58, 24);
    // The two entries are swapped and nothing else changes, so the order check is the only reason
    // for refusal.
    dir.WriteFile("swapped.dat", bytes.substr(0, 34) + second + first + bytes.substr(82));
    fs->SetLastError(0);
    EXPECT_EQ(PackedBundle::Open(At("swapped.dat"), OPEN_READ), nullptr);
    EXPECT_EQ(fs->GetLastError(), FS_BUNDLE_CORRUPTED);
    // In byte order "B.txt" sorts before "a.txt", because 'B' is 0x42 and 'a' is 0x61. Opening the
    // original succeeds only if entries are ordered ignoring case.
    EXPECT_NE(PackedBundle::Open(At("sorted.dat"), OPEN_READ), nullptr) << "order ignores case";
}

TEST_F(PackedBundleTest, ImportCopiesNativeFilesIncludingEmptyOnes)
{
    dir.WriteFile("native.txt", "native");
    dir.WriteFile("empty.txt", "");
    auto bundle = PackedBundle::Open(At("i.dat"), OPEN_CREATE_ALWAYS);
    // Import copies a native file into the bundle under a new name. A missing source returns
    // false.
    EXPECT_TRUE(bundle->ImportFile(At("native.txt"), "n.txt"));
    EXPECT_TRUE(bundle->ImportFile(At("empty.txt"), "e.txt"));
    EXPECT_FALSE(bundle->ImportFile(At("missing.txt"), "m.txt"));
    EXPECT_EQ(Get(*bundle, "n.txt"), "native");
    EXPECT_EQ(Get(*bundle, "e.txt"), "");
}

// The platform file system, whose process kills itself just before the
// given call that can change a file on the disk.
class DyingFileSystem : public wxWidgets::FileSystem {
public:
    // The number of file-changing calls left before the kill. Starting at -1, the check never
    // reaches 0, so the process never dies.
    static inline int callsBeforeDeath = -1;

    FileHandle* OpenFile(const std::string& path, int flags) override
    {
        Step();
        return wxWidgets::FileSystem::OpenFile(path, flags);
    }
    bool SetEndOfFile(FileHandle* handle) override
    {
        Step();
        return wxWidgets::FileSystem::SetEndOfFile(handle);
    }
    int WriteFile(FileHandle* handle, const void* buffer, int count) override
    {
        Step();
        return wxWidgets::FileSystem::WriteFile(handle, buffer, count);
    }
    bool SyncFile(FileHandle* handle) override
    {
        Step();
        return wxWidgets::FileSystem::SyncFile(handle);
    }
    bool Rename(const std::string& source, const std::string& destination) override
    {
        Step();
        return wxWidgets::FileSystem::Rename(source, destination);
    }
    bool DeleteFile(const std::string& path) override
    {
        Step();
        return wxWidgets::FileSystem::DeleteFile(path);
    }

private:
    // Post-decrement: with the counter at k, calls 0 to k-1 go through and the call numbered k
    // kills the process before it runs. SIGKILL cannot be caught, so nothing is flushed and no
    // destructor runs.
    static void Step()
    {
        if (callsBeforeDeath-- == 0)
            raise(SIGKILL);
    }
};

TEST_F(PackedBundleTest, KillingAWriterAtAnyMomentLeavesAReadableBundle)
{
    const std::string big(3000, 'b');
    MakeBundle("k.dat", { { "keep.txt", "keep" }, { "big.bin", big }, { "change.txt", "v0" } });
    bool killedInsideACompaction = false;
    bool compacted = false;
    struct stat before {};
    ASSERT_EQ(stat(At("k.dat").c_str(), &before), 0);
    // Writer k dies just before its k-th file-changing call, until one
    // finishes all its sessions: kills land at every step of the sessions.
    for (int calls = 0;; ++calls) {
        ASSERT_LT(calls, 1000) << "the writer never finished";
        // Each writer runs in its own child process, so killing it leaves the test process running
        // to inspect the file.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Installs the dying file system as the FileSystem service of the child only, so the
            // bundle's writes go through Step.
            SubSystemSingleton<FileSystem, DyingFileSystem>::Create();
            InstalledService<FileSystem>::Install(&SubSystemSingleton<FileSystem, DyingFileSystem>::Instance);
            DyingFileSystem::callsBeforeDeath = calls;
            // The rewritten file is as large as the rest, so at least one
            // of the sessions ends in a compaction.
            for (int round = 1; round <= 3; ++round) {
                auto bundle = PackedBundle::Open(At("k.dat"), OPEN_READ | OPEN_WRITE);
                Put(*bundle, "change.txt", "v" + std::to_string(round) + std::string(4000, 'x'));
                bundle->CreateDirectory("dir" + std::to_string(round % 3), false);
            }
            // _exit skips atexit handlers and static destructors in the child, so the test
            // framework's state is left to the parent.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // Any end other than this kill or a clean exit with 0 fails the test.
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "writer " << calls;

        // Leftover files after a kill show that the kill landed while a compaction was in
        // progress.
        killedInsideACompaction = killedInsideACompaction || (killed && !VandrilTest::SavingLeftovers(At("k.dat")).empty());
        struct stat after {};
        ASSERT_EQ(stat(At("k.dat").c_str(), &after), 0);
        // A changed inode means a new file was renamed over the bundle. Reopening the same file in
        // place keeps its inode.
        compacted = compacted || after.st_ino != before.st_ino;

        auto bundle = PackedBundle::Open(At("k.dat"), OPEN_READ);
        ASSERT_NE(bundle, nullptr) << "writer " << calls;
        EXPECT_EQ(Get(*bundle, "keep.txt"), "keep") << "writer " << calls;
        EXPECT_EQ(Get(*bundle, "big.bin"), big) << "writer " << calls;
        std::string changed = Get(*bundle, "change.txt");
        // change.txt must be either the original "v0" or one complete version over 4000 bytes,
        // never a mix of the two.
        EXPECT_TRUE(changed == "v0" || (changed[0] == 'v' && changed.size() > 4000)) << changed.substr(0, 10);
        // The first writer that survives all its calls has passed through every kill point, so the
        // loop stops there.
        if (!killed)
            break;
    }
    EXPECT_TRUE(compacted);
    EXPECT_TRUE(killedInsideACompaction);
}

using PackedBundleDeathTest = PackedBundleTest;

TEST_F(PackedBundleDeathTest, MisuseIsFatal)
{
    MakeBundle("m.dat", { { "a.txt", "abc" } });
    // EXPECT_EXIT runs each call in a child process and checks its exit code and the message it
    // prints.
    EXPECT_EXIT(PackedBundle::Open(At("none.dat"), OPEN_READ), testing::ExitedWithCode(1),
        "Unable to open packed bundle: .*none.dat");
    // OPEN_WRITE without OPEN_READ cannot read the header of an existing bundle.
    EXPECT_EXIT(PackedBundle::Open(At("m.dat"), OPEN_WRITE), testing::ExitedWithCode(1),
        "Unable to read packed bundle header: .*m.dat");
    dir.WriteFile("plain.txt", std::string(40, 'x'));
    EXPECT_EXIT(PackedBundle::Open(At("plain.txt"), OPEN_READ), testing::ExitedWithCode(1),
        "Invalid bundle signature: .*plain.txt");

    auto reading = PackedBundle::Open(At("m.dat"), OPEN_READ);
    EXPECT_EXIT(reading->OpenFile("a.txt", OPEN_CREATE_ALWAYS), testing::ExitedWithCode(1),
        "Zobrel::PackedBundle.OpenFile\\(\\): Bundle is not opened for writing");
    // Only the OPEN_CREATE flags open a file for writing. Plain OPEN_WRITE on an existing file is
    // fatal.
    EXPECT_EXIT(reading->OpenFile("a.txt", OPEN_WRITE), testing::ExitedWithCode(1),
        "Zobrel::PackedBundle.OpenFile\\(\\): Opening files for writing is not implemented");
    FileHandle* reader = reading->OpenFile("a.txt", OPEN_READ);
    // a.txt is 3 bytes long. Seeking past the end needs a write handle, unlike the in-range seeks
    // in ReadsStopAtTheFileEndAndSeeksClamp.
    EXPECT_EXIT(reading->SeekFile(reader, 10, 0), testing::ExitedWithCode(1),
        "Zobrel::PackedBundle.SeekFile\\(\\): file is not opened in write mode");
    EXPECT_EXIT(reading->WriteFile(reader, "x", 1), testing::ExitedWithCode(1),
        "Zobrel::PackedBundle.WriteFile\\(\\): file is not opened in write mode");
    // A default handle the bundle never returned is refused by every call that takes a handle.
    FileHandle stranger;
    char byte;
    EXPECT_EXIT(reading->ReadFile(&stranger, &byte, 1), testing::ExitedWithCode(1),
        "Zobrel::PackedBundle.ReadFile\\(\\): file handle is wrong or file is not opened");
    EXPECT_EXIT(reading->GetFileSize(&stranger), testing::ExitedWithCode(1),
        "Zobrel::PackedBundle.GetFileSize\\(\\): file handle is wrong or file is not opened");
    EXPECT_EXIT(reading->RemoveDirectory("x", true), testing::ExitedWithCode(1),
        "Zobrel::BundledFileSystem.RemoveDirectory\\(\\): not implemented");
    EXPECT_EXIT(reading->DeleteFile("a.txt"), testing::ExitedWithCode(1),
        "Zobrel::BundledFileSystem.DeleteFile\\(\\): not implemented");
    reading->CloseFile(reader);

    auto writing = PackedBundle::Open(At("m.dat"), OPEN_READ | OPEN_WRITE);
    // This write handle is left open, so a second write handle on the same bundle is refused.
    writing->OpenFile("b.txt", OPEN_CREATE_ALWAYS);
    EXPECT_EXIT(writing->OpenFile("c.txt", OPEN_CREATE_ALWAYS), testing::ExitedWithCode(1),
        "Zobrel::PackedBundle.OpenFile\\(\\): Only one file can be opened for writing in the same time");
}

} // namespace
} // namespace Zobrel
