/*
 * Exercises the bundle system that layers mounted packed packages and plain folders into one file
 * view, with the fixture's `fs`, `bundles` and `dir` working on the same test folder.
 * `MakePackage` builds a package on disk, `Read` pulls a whole file back through the mounted
 * layers, and `MountGame` mounts them in a fixed order. The tests cover which mount answers a
 * read, where writes and deletes land, merged listings, unmounting while files are open, damaged
 * packages, concurrent reads, atlas lookups and paths that try to leave a folder's root.
 * `AtlasTableTest` also installs a table reader on `BundleSystem`. That reader is process-wide, so
 * its `TearDown` removes it again before other tests run.
 */
#include "Common/Storage/PackedBundle.h"
#include "Common/Objects/TextureAtlasTable.h"
#include "tests/Common/Storage/StorageFixture.h"

#include <cstring>
#include <map>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace Zobrel {
namespace {

class BundleSystemTest : public VandrilTest::StorageTest {
protected:
    void MakePackage(const std::string& name, const std::map<std::string, std::string>& files)
    {
        // Parent folders are created because the tests name packages inside folders such as "game"
        // that do not exist yet.
        auto bundle = PackedBundle::Open(At(name), OPEN_CREATE_ALWAYS | OPEN_CREATE_PARENTS);
        // The map hands entries over in key order, so a "<dir>" entry is only created when its
        // key's turn comes.
        for (const auto& [path, bytes] : files) {
            // The content "<dir>" is reserved to mean a folder, so no packed file can hold exactly
            // that text.
            if (bytes == "<dir>") {
                bundle->CreateDirectory(path, true);
                continue;
            }
            FileHandle* handle = bundle->OpenFile(path, OPEN_CREATE_ALWAYS);
            bundle->WriteFile(handle, bytes.data(), static_cast<int>(bytes.size()));
            bundle->CloseFile(handle);
        }
    }

    // Reads through the mounted bundles rather than the raw disk. A failed open gives "<missing>"
    // instead of empty text, so an empty file and an absent one stay apart.
    std::string Read(const std::string& path)
    {
        FileHandle* handle = bundles->OpenFile(path, OPEN_READ);
        if (!handle)
            return "<missing>";
        // The buffer is sized from the open handle, so the whole file is read in one call.
        std::string bytes(static_cast<size_t>(bundles->GetFileSize(handle)), '\0');
        bundles->ReadFile(handle, bytes.data(), static_cast<int>(bytes.size()));
        bundles->CloseFile(handle);
        return bytes;
    }

    // The game's usual mounts: packages first, then the base folder.
    void MountGame()
    {
        // Only packages that exist are mounted. Mount order is Contents, then Patch, then the
        // loose folder, and later mounts win lookups.
        for (const char* package : { "game/Contents.dat", "game/Patch.dat" })
            if (fs->PathExists(At(package), FIND_FILE_DIRECTORY))
                bundles->MountPackage(At(package), OPEN_READ);
        bundles->MountDirectory(At("game"));
        // Pointing writes at the loose folder means the `DeleteFile` and create calls in the tests
        // hit loose files and never the packages.
        bundles->SetBundlePathForWriting(At("game"));
    }
};

TEST_F(BundleSystemTest, LaterBundlesOverrideEarlierOnes)
{
    MakePackage("game/Contents.dat", { { "a.txt", "contents" }, { "b.txt", "contents" }, { "c.txt", "contents" } });
    MakePackage("game/Patch.dat", { { "a.txt", "patch" }, { "b.txt", "patch" } });
    dir.WriteFile("game/a.txt", "loose");
    MountGame();

    // a.txt is in all three layers, so the loose copy wins. b.txt exists only in the two packages,
    // so Patch wins. c.txt is found under "C.TXT", so name lookup ignores case.
    EXPECT_EQ(Read("a.txt"), "loose");
    EXPECT_EQ(Read("b.txt"), "patch");
    EXPECT_EQ(Read("C.TXT"), "contents");
    // "patch" is 5 bytes long, which shows the size also comes from the winning layer.
    EXPECT_EQ(bundles->GetFileSizeByName("b.txt"), 5);
    ASSERT_TRUE(bundles->DeleteFile("a.txt"));
    // Deleting the loose a.txt uncovers the next layer down, Patch.
    EXPECT_EQ(Read("a.txt"), "patch");

    // The error is cleared first, so `FS_NOT_FOUND` afterwards must have been set by this failed
    // open.
    fs->SetLastError(0);
    EXPECT_EQ(bundles->OpenFile("none.txt", OPEN_READ), nullptr);
    EXPECT_EQ(fs->GetLastError(), FS_NOT_FOUND);
    EXPECT_EQ(bundles->GetFileSizeByName("none.txt"), -1);
}

TEST_F(BundleSystemTest, AFileAnywhereIsAFileEvenWhereALaterBundleHasAFolder)
{
    MakePackage("game/Contents.dat", { { "thing", "file" } });
    dir.WriteFile("game/thing/inside.txt", "");
    MountGame();
    // "thing" is a packed file and also a loose folder. Each kind check passes if any layer has
    // that kind, even when a later layer holds the other kind.
    EXPECT_TRUE(bundles->PathExists("thing", FIND_FILE));
    EXPECT_TRUE(bundles->PathExists("thing", FIND_DIRECTORY));
    EXPECT_FALSE(bundles->PathExists("other", FIND_FILE_DIRECTORY));
}

TEST_F(BundleSystemTest, OnlyTheLastBundleWithTheFileIsAsked)
{
    MakePackage("game/Contents.dat", { { "sock", "packed" } });
    ASSERT_TRUE(fs->CreateDirectory(At("game"), false));
    // A socket passes for a file but cannot be opened.
    int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::string socketPath = At("game/sock");
    // `address` was zeroed by its initializer, so a path shorter than `sun_path` leaves a
    // terminating zero after the copied bytes.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    MountGame();
    // The open fails and does not fall back to the packed "sock", so only the last layer holding
    // the name is tried.
    EXPECT_EQ(bundles->OpenFile("sock", OPEN_READ), nullptr);
    ::close(socketFd);
}

TEST_F(BundleSystemTest, WritesGoToTheBundleForWriting)
{
    ASSERT_TRUE(fs->CreateDirectory(At("one"), false));
    ASSERT_TRUE(fs->CreateDirectory(At("two"), false));
    // With nothing mounted there is no writable bundle, so creating a file or a folder fails.
    EXPECT_EQ(bundles->GetBundleForWriting(), nullptr);
    EXPECT_EQ(bundles->OpenFile("x.txt", OPEN_CREATE_ALWAYS), nullptr);
    EXPECT_FALSE(bundles->CreateDirectory("d", false));

    bundles->MountDirectory(At("one"));
    // The trailing "/." is accepted as naming the "two" folder.
    bundles->MountDirectory(At("two") + "/.");
    // No writing path has been set yet, and the new file still lands in "two", the last mounted
    // folder.
    FileHandle* handle = bundles->OpenFile("x.txt", OPEN_CREATE_ALWAYS);
    ASSERT_NE(handle, nullptr);
    bundles->WriteFile(handle, "2", 1);
    bundles->CloseFile(handle);
    EXPECT_EQ(dir.ReadFile("two/x.txt"), "2");

    bundles->SetBundlePathForWriting(At("one") + "//");
    // The writing path is stored exactly as given, even though no mount matches it.
    EXPECT_EQ(bundles->GetBundlePathForWriting(), At("one") + "//");
    EXPECT_EQ(bundles->GetBundleForWriting(), nullptr) << "a trailing separator does not match";
    // Here ".." is resolved before matching, so "two/../one" selects the "one" mount.
    bundles->SetBundlePathForWriting(At("two") + "/../one");
    ASSERT_NE(bundles->GetBundleForWriting(), nullptr);
    EXPECT_TRUE(bundles->CreateDirectory("made", false));
    EXPECT_TRUE(fs->PathExists(At("one/made"), FIND_DIRECTORY));
    EXPECT_TRUE(bundles->RemoveDirectory("made", false));
    // A writing path that matches no mount makes write opens fail with `FS_BUNDLE_NOT_LOADED`.
    bundles->SetBundlePathForWriting("/nowhere");
    EXPECT_EQ(bundles->OpenFile("x.txt", OPEN_WRITE), nullptr);
    EXPECT_EQ(fs->GetLastError(), FS_BUNDLE_NOT_LOADED);
}

TEST_F(BundleSystemTest, DriveLettersAndBackslashesCompareNormalized)
{
    bundles->MountDirectory("C:/Games/X");
    // Drive letter case and backslashes are ignored when matching, and the root path keeps the
    // form used at mount time.
    bundles->SetBundlePathForWriting("c:\\Games\\X");
    ASSERT_NE(bundles->GetBundleForWriting(), nullptr);
    EXPECT_EQ(bundles->GetBundleForWriting()->GetRootPath(), "C:/Games/X");
}

TEST_F(BundleSystemTest, ListingsAreTheSortedUnion)
{
    MakePackage("p.dat", { { "a.txt", "" }, { "B.txt", "" }, { "sub", "<dir>" } });
    dir.WriteFile("loose/a.txt", "");
    dir.WriteFile("loose/c.txt", "");
    bundles->MountPackage(At("p.dat"), OPEN_READ);
    bundles->MountDirectory(At("loose"));

    // The stale entry shows that the listing replaces the vector's contents rather than appending
    // to them.
    std::vector<std::string> names { "stale" };
    EXPECT_TRUE(bundles->GetDirectoryContents(names, "", FIND_FILE_DIRECTORY, false));
    // The listing merges both layers, lists the shared a.txt once, and sorts by byte value, so
    // "B.txt" comes before "a.txt".
    EXPECT_EQ(names, (std::vector<std::string> { "B.txt", "a.txt", "c.txt", "sub" }));
    // A folder bundle without the folder fails the whole listing.
    EXPECT_FALSE(bundles->GetDirectoryContents(names, "sub", FIND_FILE, false));
}

TEST_F(BundleSystemTest, UnmountingWaitsForOpenFiles)
{
    MakePackage("p.dat", { { "a.txt", "a" } });
    bundles->MountPackage(At("p.dat"), OPEN_READ);
    // Unmounting a path that was never mounted reports failure.
    EXPECT_FALSE(bundles->Unmount(At("never.dat")));

    FileHandle* handle = bundles->OpenFile("a.txt", OPEN_READ);
    ASSERT_NE(handle, nullptr);
    // An open handle pins its package. `Unmount` and `UnmountAll` both fail with
    // `FS_BUNDLE_IN_USE` and leave the package mounted.
    EXPECT_FALSE(bundles->Unmount(At("p.dat")));
    EXPECT_EQ(fs->GetLastError(), FS_BUNDLE_IN_USE);
    EXPECT_FALSE(bundles->UnmountAll());
    EXPECT_TRUE(bundles->PathExists("a.txt", FIND_FILE));
    bundles->CloseFile(handle);

    EXPECT_TRUE(bundles->Unmount(At("p.dat")));
    EXPECT_FALSE(bundles->PathExists("a.txt", FIND_FILE));
}

TEST_F(BundleSystemTest, DamagedPackagesAreNotMounted)
{
    MakePackage("p.dat", { { "a.txt", "a" } });
    std::string bytes = dir.ReadFile("p.dat");
    // Two bytes are cut from the end of a valid package to damage it.
    dir.WriteFile("p.dat", bytes.substr(0, bytes.size() - 2));
    EXPECT_FALSE(bundles->MountPackage(At("p.dat"), OPEN_READ));
    EXPECT_EQ(fs->GetLastError(), FS_BUNDLE_CORRUPTED);
    // The rejected package leaves no bundle behind that could be chosen for writing.
    EXPECT_EQ(bundles->GetBundleForWriting(), nullptr);
}

TEST_F(BundleSystemTest, ThreadsReadOnePackageWithoutMixingTheirBytes)
{
    std::map<std::string, std::string> files;
    // Each file is 50000 copies of its own letter, 'a' for f0 up to 'h' for f7, so a byte from
    // another file shows up as a wrong letter.
    for (int i = 0; i < 8; ++i)
        files["f" + std::to_string(i)] = std::string(50000, static_cast<char>('a' + i));
    MakePackage("p.dat", files);
    bundles->MountPackage(At("p.dat"), OPEN_READ);
    std::vector<std::thread> readers;
    // Each thread counts only into its own slot, so the counters need no locking.
    std::vector<int> mismatches(files.size(), 0);
    for (int i = 0; i < 8; ++i) {
        readers.emplace_back([this, i, &mismatches] {
            for (int round = 0; round < 20; ++round) {
                FileHandle* handle = bundles->OpenFile("f" + std::to_string(i), OPEN_READ);
                char piece[1000];
                int got;
                // Each round reads 50 pieces of 1000 bytes and stops when `ReadFile` returns 0 or
                // less.
                while ((got = bundles->ReadFile(handle, piece, sizeof piece)) > 0)
                    for (int b = 0; b < got; ++b)
                        mismatches[static_cast<size_t>(i)] += piece[b] != 'a' + i;
                bundles->CloseFile(handle);
            }
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(mismatches, std::vector<int>(files.size(), 0));
}

TEST_F(BundleSystemTest, AtlasPlacementsDefaultToTheWholeTexture)
{
    // This fixture installs no atlas reader. The lookup then falls back to the lowercased name
    // without its extension and the full 0 to 1 range.
    TextureAtlasEntry entry = bundles->FindAtlasEntry("Images/Logo.PNG");
    EXPECT_EQ(entry.textureFile, "images/logo");
    EXPECT_EQ(entry.u0, 0);
    EXPECT_EQ(entry.v0, 0);
    EXPECT_EQ(entry.u1, 1);
    EXPECT_EQ(entry.v1, 1);
}

TEST_F(BundleSystemTest, PlainBundlesStayInsideTheirRoot)
{
    dir.WriteFile("notes.txt", "secret");
    dir.WriteFile("root/b", "b");
    dir.WriteFile("root/a", "a");
    bundles->MountDirectory(At("root"));
    // "../notes.txt" cannot reach a file above the mounted root.
    EXPECT_EQ(Read("../notes.txt"), "<missing>");
    // A leading "./" is not accepted, so the file is reported missing.
    EXPECT_EQ(Read("./a"), "<missing>");
    // A ".." that stays inside the root is resolved, so "a/../b" reads b.
    EXPECT_EQ(Read("a/../b"), "b");
    EXPECT_FALSE(bundles->PathExists("..", FIND_DIRECTORY));
}

} // namespace
} // namespace Zobrel

namespace Zobrel {
namespace {

// Every field of the atlas table is built from these 4-byte words. Fifteen of them make the
// 60-byte item checked below.
std::string AtlasWord(std::uint32_t value)
{
    return VandrilTest::LittleEndianWord(value);
}

std::string AtlasFloat(float value)
{
    // `memcpy` copies the float's raw bits into an integer so they can be written as a plain word.
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return AtlasWord(bits);
}

// One item of a "TextureAtlasInfo" table: 15 words.
std::string AtlasTable(const std::string& texture, float u1, const std::string& image)
{
    // A string becomes its length word, then its bytes, then zero bytes up to the next multiple of
    // 4. "atlas0.png" (10 bytes) gets 2 zero bytes and takes 16 bytes in all.
    auto padded = [](const std::string& text) {
        return AtlasWord(static_cast<std::uint32_t>(text.size())) + text + std::string((4 - text.size() % 4) % 4, '\0');
    };
    // The texture string is followed by two zero floats and then u1 twice. The test reads those
    // back as a square placement, u1 == v1.
    std::string body = padded(texture) + AtlasFloat(0) + AtlasFloat(0) + AtlasFloat(u1) + AtlasFloat(u1) + padded(image);
    // The leading word counts itself and the body in words, but not the trailing all-ones word.
    // For atlas0.png the body is 16+16+20 = 52 bytes, so the count is 1+13 = 14.
    return AtlasWord(static_cast<std::uint32_t>(1 + body.size() / 4)) + body + AtlasWord(0xFFFFFFFF);
}

class AtlasTableTest : public BundleSystemTest {
protected:
    void SetUp() override
    {
        BundleSystemTest::SetUp();
        // The reader is stored on `BundleSystem` itself, not on the fixture, so it is installed
        // before each test's mounts.
        BundleSystem::SetAtlasTableReader(ReadTextureAtlasTable);
    }
    void TearDown() override
    {
        // Removing the reader keeps later `BundleSystemTest` cases on the default placement path.
        BundleSystem::SetAtlasTableReader(nullptr);
        BundleSystemTest::TearDown();
    }
};

TEST_F(AtlasTableTest, PlacementsComeFromTheLastMountedTable)
{
    std::string table = AtlasTable("atlas0.png", 0.5f, "images/hero.png");
    ASSERT_EQ(table.size(), 60u);
    EXPECT_EQ(table.substr(0, 8), AtlasWord(14) + AtlasWord(10));
    dir.WriteFile("first/TextureAtlasInfo", table);
    dir.WriteFile("second/TextureAtlasInfo", AtlasTable("atlas1.png", 0.25f, "images/hero.png"));
    dir.WriteFile("third/TextureAtlasInfo", AtlasTable("atlas2.png", 1, "Images/Villain.png"));

    bundles->MountDirectory(At("first"));
    TextureAtlasEntry entry = bundles->FindAtlasEntry("Images/Hero.PNG");
    EXPECT_EQ(entry.textureFile, "atlas0.png");
    // With u1 set to 0.5, v1 also reads 0.5 from the second copy of that float.
    EXPECT_EQ(entry.u1, 0.5f);
    EXPECT_EQ(entry.v1, 0.5f);

    bundles->MountDirectory(At("second"));
    bundles->MountDirectory(At("third"));
    // third has no hero entry, so the later of the two tables that list it, second, answers.
    EXPECT_EQ(bundles->FindAtlasEntry("images/hero.png").textureFile, "atlas1.png");
    // The query is lowercased before lookup, so an entry stored as "Images/Villain.png" never
    // matches. The default placement is returned instead.
    EXPECT_EQ(bundles->FindAtlasEntry("Images/Villain.png").textureFile, "images/villain")
        << "names stored with capitals are never found";
}

} // namespace
} // namespace Zobrel
