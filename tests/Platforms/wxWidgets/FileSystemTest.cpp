/*
 * Tests of the wxWidgets file system against a real temporary folder from the storage fixture,
 * through the fixture's fs object. The tests cover opening with flag sets, reading, writing and
 * seeking through handles, folder listings with links and loops, case-insensitive name lookup,
 * folder and file operations, error codes and their texts, the process folders, and the clean-up
 * of leftover handles. Each test uses dir to set up or read back files behind fs's back and At to
 * build paths inside that folder. Some tests change process-wide state (current folder, resource
 * limits, signal handlers, environment) and restore it before their own checks, so that a failed
 * check cannot leak that state into later tests.
 */
#include "Common/Core/DebugOutput.h"
#include "tests/Common/Storage/StorageFixture.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>
#include <string>
#include <vector>

namespace Zobrel {
namespace {

using VandrilTest::ReadWholeFile;

// Adds nothing to the storage fixture; it gives these tests their own suite name, and the death
// tests below reuse it under another name.
class FileSystemTest : public VandrilTest::StorageTest {
};

// OPEN_CREATE_ALWAYS empties an existing file, OPEN_CREATE_NEW refuses one, and a zero flag set
// opens for reading. Each refusal returns null and leaves its code in GetLastError.
TEST_F(FileSystemTest, OpenCompletesFlagsAndCreatesAsAsked)
{
    dir.WriteFile("old.txt", "hello");

    FileHandle* emptied = fs->OpenFile(At("old.txt"), OPEN_CREATE_ALWAYS);
    ASSERT_NE(emptied, nullptr);
    EXPECT_EQ(emptied->size, 0);
    // The handle keeps the completed flag set as one value, not only the bits the caller passed.
    EXPECT_EQ(emptied->openFlags, 0x33);
    fs->CloseFile(emptied);
    EXPECT_EQ(dir.ReadFile("old.txt"), "");

    EXPECT_EQ(fs->OpenFile(At("old.txt"), OPEN_CREATE_NEW), nullptr);
    EXPECT_EQ(fs->GetLastError(), FS_ALREADY_EXISTS);
    EXPECT_EQ(fs->GetErrorText(), "File or directory already exists");

    EXPECT_EQ(fs->OpenFile(At("missing.txt"), OPEN_READ), nullptr);
    EXPECT_EQ(fs->GetLastError(), FS_NOT_FOUND);

    // OPEN_CREATE_PARENTS makes the missing folders a and a/b before the file is created.
    FileHandle* nested = fs->OpenFile(At("a/b/c.txt"), OPEN_CREATE_ALWAYS | OPEN_CREATE_PARENTS);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(fs->WriteFile(nested, "xyz", 3), 3);
    fs->CloseFile(nested);
    EXPECT_EQ(dir.ReadFile("a/b/c.txt"), "xyz");

    // Flags of 0 are completed to OPEN_READ, as the check two lines below shows.
    FileHandle* reader = fs->OpenFile(At("a/b/c.txt"), 0);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->openFlags, OPEN_READ);
    EXPECT_EQ(reader->size, 3);
    fs->CloseFile(reader);
}

// A bare file name has an empty parent part, and creating parents for it must still succeed in the
// current folder.
TEST_F(FileSystemTest, CreatingParentsOfAPathWithoutFolderWorksInTheCurrentFolder)
{
    // The current folder is process-wide, so it is put back before the final check can fail.
    std::string previous = fs->GetCurrentDirectory();
    ASSERT_TRUE(fs->SetCurrentDirectory(dir.Path()));
    FileHandle* handle = fs->OpenFile("x.txt", OPEN_CREATE_ALWAYS | OPEN_CREATE_PARENTS);
    EXPECT_NE(handle, nullptr);
    fs->CloseFile(handle);
    EXPECT_TRUE(fs->SetCurrentDirectory(previous));
    EXPECT_TRUE(fs->PathExists(At("x.txt"), FIND_FILE));
}

TEST_F(FileSystemTest, OpeningAFolderAsAFileIsDenied)
{
    ASSERT_TRUE(fs->CreateDirectory(At("folder"), false));
    // A folder is refused with FS_ACCESS_DENIED whether it is opened to read, to write or to
    // create.
    for (int flags : { OPEN_READ, OPEN_WRITE, OPEN_CREATE_ALWAYS }) {
        EXPECT_EQ(fs->OpenFile(At("folder"), flags), nullptr) << flags;
        EXPECT_EQ(fs->GetLastError(), FS_ACCESS_DENIED);
    }
}

TEST_F(FileSystemTest, ReadWriteAndSeekKeepTheHandleInStep)
{
    FileHandle* handle = fs->OpenFile(At("data.bin"), OPEN_CREATE_ALWAYS);
    ASSERT_NE(handle, nullptr);
    // Seeking past the end fills with zero bytes at once.
    EXPECT_EQ(fs->SeekFile(handle, 100, 0), 100);
    // The size grows to 100 as soon as the seek happens, before anything is written.
    EXPECT_EQ(fs->GetFileSize(handle), 100);
    EXPECT_EQ(ReadWholeFile(At("data.bin")), std::string(100, '\0'));
    // A seek before the start stops at 0 instead of failing. The origins traced here are 0 from
    // the start, 1 from the current position (3 + 0 = 3) and 2 from the end (100 - 1 = 99).
    EXPECT_EQ(fs->SeekFile(handle, -5, 0), 0);
    EXPECT_EQ(fs->WriteFile(handle, "abc", 3), 3);
    EXPECT_EQ(fs->SeekFile(handle, 0, 1), 3);
    EXPECT_EQ(fs->SeekFile(handle, -1, 2), 99);
    EXPECT_FALSE(fs->IsFileAtEof(handle));

    char buffer[8];
    // From position 99 of 100 bytes only one byte is left, so 1 comes back and the handle is then
    // at its end.
    EXPECT_EQ(fs->ReadFile(handle, buffer, 8), 1);
    EXPECT_TRUE(fs->IsFileAtEof(handle));
    EXPECT_EQ(fs->ReadFile(handle, buffer, 8), 0);
    // A negative count fails with -1 and FS_INVALID_PARAMETER. A null buffer on write also gives
    // -1.
    EXPECT_EQ(fs->ReadFile(handle, buffer, -1), -1);
    EXPECT_EQ(fs->GetLastError(), FS_INVALID_PARAMETER);
    EXPECT_EQ(fs->WriteFile(handle, nullptr, 2), -1);

    EXPECT_EQ(fs->SeekFile(handle, 2, 0), 2);
    // SetEndOfFile cuts the file at the current position, 2, so only "ab" of the written "abc"
    // stays.
    EXPECT_TRUE(fs->SetEndOfFile(handle));
    EXPECT_EQ(fs->GetFileSize(handle), 2);
    fs->CloseFile(handle);
    EXPECT_EQ(ReadWholeFile(At("data.bin")), "ab");
    EXPECT_EQ(fs->GetFileSizeByName(At("data.bin")), 2);
    // A missing file has size -1, not 0.
    EXPECT_EQ(fs->GetFileSizeByName(At("nothing")), -1);
}

TEST_F(FileSystemTest, ListingsPutFoldersFirstAndSkipOnlyDotEntries)
{
    dir.WriteFile("root/b.txt", "");
    dir.WriteFile("root/a/x.txt", "");
    dir.WriteFile("root/.attributes", "");
    dir.WriteFile("root/a/deep/y.txt", "");

    // The vector starts with a stale entry to show that the listing replaces its contents.
    std::vector<std::string> names { "stale" };
    EXPECT_TRUE(fs->GetDirectoryContents(names, At("root"), FIND_FILE_DIRECTORY, true));
    // Each folder comes before the files of its level, and its own contents follow it straight
    // away. ".attributes" is kept, so only the . and .. entries are dropped.
    EXPECT_EQ(names, (std::vector<std::string> { "a", "a/deep", "a/deep/y.txt", "a/x.txt", ".attributes", "b.txt" }));

    EXPECT_TRUE(fs->GetDirectoryContents(names, At("root"), FIND_DIRECTORY, true));
    EXPECT_EQ(names, (std::vector<std::string> { "a", "a/deep" }));
    // With recursion off only the top level is listed, and FIND_FILE leaves folder "a" out.
    EXPECT_TRUE(fs->GetDirectoryContents(names, At("root"), FIND_FILE, false));
    EXPECT_EQ(names, (std::vector<std::string> { ".attributes", "b.txt" }));

    names = { "stale" };
    // On failure the vector is emptied, not left with stale names.
    EXPECT_FALSE(fs->GetDirectoryContents(names, At("nowhere"), FIND_FILE, true));
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(fs->GetLastError(), FS_NOT_FOUND);
}

// Links to the folder itself, to its parent, to "/" and back from a linked
// folder are named as folders, but their contents are not listed again: a
// folder that holds the one being listed would list itself for ever. A
// linked folder elsewhere is listed as if it were here.
TEST_F(FileSystemTest, ListingsNameFolderLoopsWithoutEnteringThem)
{
    dir.WriteFile("game/Main.lua", "");
    dir.WriteFile("game/sub/file.txt", "");
    dir.WriteFile("shared/tex.png", "");
    // Links a and b point at game itself, sub/up at game's parent folder from inside sub, root at
    // "/", assets at the sibling folder shared, and shared/back back to game.
    for (auto [target, link] : { std::pair { ".", "game/a" }, std::pair { ".", "game/b" }, std::pair { "..", "game/sub/up" },
             std::pair { "/", "game/root" }, std::pair { "../shared", "game/assets" }, std::pair { "../game", "shared/back" } })
        ASSERT_EQ(::symlink(target, At(link).c_str()), 0) << link;

    std::vector<std::string> names;
    EXPECT_TRUE(fs->GetDirectoryContents(names, At("game"), FIND_FILE_DIRECTORY, true));
    // a, b, root and sub/up are named but not entered. assets is entered because shared lies
    // outside game, but its back link is only named. Within sub, the folder link up comes before
    // the file.
    EXPECT_EQ(names, (std::vector<std::string> { "a", "assets", "assets/back", "assets/tex.png", "b", "root", "sub",
                         "sub/up", "sub/file.txt", "Main.lua" }));
    // This path resolves through the links to game itself, so the folder listing matches the one
    // from game.
    EXPECT_TRUE(fs->GetDirectoryContents(names, At("game/sub/up/b/a"), FIND_DIRECTORY, true));
    EXPECT_EQ(names, (std::vector<std::string> { "a", "assets", "assets/back", "b", "root", "sub", "sub/up" }));
}

// Folders that link to each other, in the listed tree and in a linked tree
// beside it: each folder is listed once, under its own path in its tree,
// however many paths of links lead to it.
TEST_F(FileSystemTest, ListingsListEachFolderOnce)
{
    const std::vector<std::vector<std::string>> groups { { "game/d1", "game/d2", "game/d3" }, { "shared/s1", "shared/s2" } };
    for (const auto& group : groups)
        for (const std::string& from : group) {
            dir.WriteFile(from + "/f", "");
            for (const std::string& to : group) {
                if (from == to)
                    continue;
                // Each folder gets a link to every other folder of its group, named after the
                // target's last part; for example game/d1/d2 points at game/d2.
                ASSERT_EQ(::symlink(At(to).c_str(), At(from + to.substr(to.rfind('/'))).c_str()), 0);
            }
        }
    ASSERT_EQ(::symlink("../shared", At("game/assets").c_str()), 0);

    std::vector<std::string> names;
    EXPECT_TRUE(fs->GetDirectoryContents(names, At("game"), FIND_FILE_DIRECTORY, true));
    // A link to a folder that is listed at its own path is named but not entered. For example,
    // d1/d2 appears without d1/d2/f, and assets/s1/s2 without its contents.
    EXPECT_EQ(names, (std::vector<std::string> { "assets", "assets/s1", "assets/s1/s2", "assets/s1/f", "assets/s2",
                         "assets/s2/s1", "assets/s2/f", "d1", "d1/d2", "d1/d3", "d1/f", "d2", "d2/d1", "d2/d3", "d2/f",
                         "d3", "d3/d1", "d3/d2", "d3/f" }));
}

TEST_F(FileSystemTest, FilesThatAreNotRegularAreRefusedAtOnce)
{
    dir.WriteFile("plain.txt", "plain");
    ASSERT_EQ(::mkfifo(At("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(At("pipe").c_str(), At("pipe-link").c_str()), 0);
    ASSERT_EQ(::symlink(At("plain.txt").c_str(), At("plain-link").c_str()), 0);
    // A FIFO with no writer would block an ordinary open for reading. A link to one, or a device
    // file, is refused the same way, in every open mode and for copying.
    for (const std::string& path : { At("pipe"), At("pipe-link"), std::string("/dev/null"), std::string("/dev/zero") }) {
        for (int flags : { int(OPEN_READ), int(OPEN_WRITE), OPEN_READ | OPEN_WRITE }) {
            EXPECT_EQ(fs->OpenFile(path, flags), nullptr) << path << " " << flags;
            EXPECT_EQ(fs->GetLastError(), FS_ACCESS_DENIED) << path;
        }
        EXPECT_FALSE(fs->CopyFile(path, At("copy"), false)) << path;
    }
    // No failed copy left a target file behind.
    EXPECT_FALSE(fs->PathExists(At("copy"), FIND_FILE));
    // A link to a regular file opens normally and reads the target's five bytes.
    FileHandle* handle = fs->OpenFile(At("plain-link"), OPEN_READ);
    ASSERT_NE(handle, nullptr);
    char bytes[5];
    EXPECT_EQ(fs->ReadFile(handle, bytes, 5), 5);
    fs->CloseFile(handle);
}

TEST_F(FileSystemTest, NamesResolveWithoutRegardToCase)
{
    dir.WriteFile("Images/Logo.png", "png");
    EXPECT_TRUE(fs->PathExists(At("images/logo.PNG"), FIND_FILE));
    EXPECT_TRUE(fs->PathExists(At("IMAGES"), FIND_DIRECTORY));
    // A name that resolves to a file does not count as an existing folder.
    EXPECT_FALSE(fs->PathExists(At("images/logo.PNG"), FIND_DIRECTORY));
    EXPECT_EQ(fs->GetFileSizeByName(At("images/LOGO.png")), 3);
    dir.WriteFile("Ärger/Größe.png", "png");
    // ß would have to become the two letters SS, and matching folds one letter to one letter only,
    // so this name does not resolve.
    EXPECT_FALSE(fs->PathExists(At("ärger/GRÖSSE.png"), FIND_FILE)) << "one letter folds to one letter";
    EXPECT_TRUE(fs->PathExists(At("ÄRGER/grÖße.PNG"), FIND_FILE));

    // A new file reuses the folder's spelling, and so does a rewrite.
    FileHandle* handle = fs->OpenFile(At("IMAGES/new.txt"), OPEN_CREATE_ALWAYS);
    ASSERT_NE(handle, nullptr);
    fs->CloseFile(handle);
    EXPECT_TRUE(VandrilTest::ReadWholeFile(At("Images/new.txt")).empty());
    // Rewriting under a differently cased name opens the existing file instead of making a second
    // one.
    handle = fs->OpenFile(At("images/NEW.TXT"), OPEN_CREATE_ALWAYS);
    ASSERT_NE(handle, nullptr);
    fs->WriteFile(handle, "1", 1);
    fs->CloseFile(handle);
    EXPECT_EQ(dir.ReadFile("Images/new.txt"), "1");

    // Files made behind the file system's back are found too.
    dir.WriteFile("Images/Later.png", "");
    EXPECT_TRUE(fs->PathExists(At("images/later.png"), FIND_FILE));
}

TEST_F(FileSystemTest, CreateDirectoryAnswersForFoldersOnly)
{
    EXPECT_TRUE(fs->CreateDirectory(At("x/y/z"), true));
    EXPECT_TRUE(fs->PathExists(At("x/y/z"), FIND_DIRECTORY));
    // Creating a folder that already exists counts as success.
    EXPECT_TRUE(fs->CreateDirectory(At("x/y"), false));
    // Without recursion a missing parent gives FS_NOT_FOUND.
    EXPECT_FALSE(fs->CreateDirectory(At("p/q"), false));
    EXPECT_EQ(fs->GetLastError(), FS_NOT_FOUND);

    dir.WriteFile("file", "");
    // A file in the way gives FS_ALREADY_EXISTS, even with recursion on.
    EXPECT_FALSE(fs->CreateDirectory(At("file"), true));
    EXPECT_EQ(fs->GetLastError(), FS_ALREADY_EXISTS);
}

TEST_F(FileSystemTest, RemoveDirectorySucceedsOnlyWhenTheFolderIsGone)
{
    dir.WriteFile("tree/a/b/c.txt", "c");
    dir.WriteFile("tree/d.txt", "d");
    // A non-recursive removal of a folder with contents fails with FS_DIRECTORY_NOT_EMPTY and
    // removes nothing.
    EXPECT_FALSE(fs->RemoveDirectory(At("tree"), false));
    EXPECT_EQ(fs->GetLastError(), FS_DIRECTORY_NOT_EMPTY);
    EXPECT_TRUE(fs->RemoveDirectory(At("tree"), true));
    EXPECT_FALSE(fs->PathExists(At("tree"), FIND_FILE_DIRECTORY));

    // A second removal fails, because success means that this call removed the folder.
    EXPECT_FALSE(fs->RemoveDirectory(At("tree"), true));
    EXPECT_EQ(fs->GetLastError(), FS_NOT_FOUND);
}

TEST_F(FileSystemTest, RemovingAFolderLeavesTheTargetsOfItsLinksAlone)
{
    dir.WriteFile("keep/precious.txt", "data");
    ASSERT_TRUE(fs->CreateDirectory(At("tree"), false));
    ASSERT_EQ(::symlink(At("keep").c_str(), At("tree/link").c_str()), 0);
    // The recursive removal deletes the link itself without descending into the folder it points
    // at.
    EXPECT_TRUE(fs->RemoveDirectory(At("tree"), true));
    EXPECT_EQ(dir.ReadFile("keep/precious.txt"), "data");
}

TEST_F(FileSystemTest, CopyRenameAndDelete)
{
    dir.WriteFile("a.txt", "alpha");
    dir.WriteFile("b.txt", "beta");
    // With the third argument true an existing target is refused and kept as it was; with false it
    // is overwritten.
    EXPECT_FALSE(fs->CopyFile(At("a.txt"), At("b.txt"), true));
    EXPECT_EQ(fs->GetLastError(), FS_ALREADY_EXISTS);
    EXPECT_EQ(dir.ReadFile("b.txt"), "beta");
    EXPECT_TRUE(fs->CopyFile(At("a.txt"), At("b.txt"), false));
    EXPECT_EQ(dir.ReadFile("b.txt"), "alpha");
    EXPECT_FALSE(fs->CopyFile(At("none.txt"), At("c.txt"), false));
    EXPECT_EQ(fs->GetLastError(), FS_NOT_FOUND);

    // Rename replaces an existing target. Renaming a source that no longer exists fails.
    EXPECT_TRUE(fs->Rename(At("a.txt"), At("b.txt")));
    EXPECT_FALSE(fs->PathExists(At("a.txt"), FIND_FILE));
    EXPECT_FALSE(fs->Rename(At("a.txt"), At("c.txt")));

    // Deletion resolves names without regard to case, fails when the file is already gone and
    // refuses a folder.
    EXPECT_TRUE(fs->DeleteFile(At("B.TXT")));
    EXPECT_FALSE(fs->DeleteFile(At("b.txt")));
    ASSERT_TRUE(fs->CreateDirectory(At("folder"), false));
    EXPECT_FALSE(fs->DeleteFile(At("folder")));
}

TEST_F(FileSystemTest, ErrorTextsAndSystemText)
{
    struct Case {
        int code;
        const char* text;
    };
    for (Case c : { Case { 0, "No errors" }, Case { -1, "One or more parameters are wrong" },
             Case { -7, "Bundle not loaded" }, Case { -8, "Bundle is corrupted" },
             Case { -9, "Bundle is still in use (some files are opened)" },
             Case { -10, "File in bundle is duplicated and is in use now" },
             Case { -19, "Can not rename/move file or directory" }, Case { -22, "Access denied" },
             Case { -24, "Unknown system error" } }) {
        // SetLastError sets the code that GetErrorText then turns into text.
        fs->SetLastError(c.code);
        EXPECT_EQ(fs->GetErrorText(), c.text);
    }
    EXPECT_EQ(fs->GetSystemErrorText(), "");
    fs->OpenFile(At("missing"), OPEN_READ);
    // The system text is the C library's message for the errno of the failed open, here ENOENT.
    EXPECT_EQ(fs->GetSystemErrorText(), "No such file or directory");
}

// Whatever the system refuses, the text names the cause.
TEST_F(FileSystemTest, ErrorTextsNameTheSystemsCause)
{
    // A single name part one byte longer than NAME_MAX makes the system fail with ENAMETOOLONG,
    // which has its own text.
    EXPECT_EQ(fs->OpenFile(At(std::string(NAME_MAX + 1, 'n')), OPEN_WRITE | OPEN_CREATE_ALWAYS), nullptr);
    EXPECT_EQ(fs->GetErrorText(), "Path is too long");

    rlimit descriptors {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &descriptors), 0);
    // dup returns the lowest free descriptor. With that number as the soft limit, the next open
    // fails with EMFILE.
    const int nextFree = ::dup(0);
    ::close(nextFree);
    const rlimit none { static_cast<rlim_t>(nextFree), descriptors.rlim_max };
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    FileHandle* handle = fs->OpenFile(At("file"), OPEN_WRITE | OPEN_CREATE_ALWAYS);
    ::setrlimit(RLIMIT_NOFILE, &descriptors);
    EXPECT_EQ(handle, nullptr);
    // A system error with no text of its own is reported as the generic text with the system
    // message in parentheses.
    EXPECT_EQ(fs->GetErrorText(), "Unknown system error (Too many open files)");

    // A disk too small for the data, as a file-size limit makes it.
    handle = fs->OpenFile(At("file"), OPEN_WRITE | OPEN_CREATE_ALWAYS);
    ASSERT_NE(handle, nullptr);
    rlimit fileSize {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &fileSize), 0);
    const rlimit small { 4, fileSize.rlim_max };
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with EFBIG instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Eight bytes against a four-byte limit make WriteFile report -1.
    EXPECT_EQ(fs->WriteFile(handle, "too long", 8), -1);
    ::setrlimit(RLIMIT_FSIZE, &fileSize);
    std::signal(SIGXFSZ, previous);
    fs->CloseFile(handle);
    EXPECT_EQ(fs->GetErrorText(), "Unknown system error (File too large)");
}

TEST_F(FileSystemTest, FoldersOfTheProcess)
{
    EXPECT_EQ(fs->GetCurrentDirectory().back(), '/');
    std::string executable = fs->GetExecutableDirectory();
    EXPECT_EQ(executable.back(), '/');
    EXPECT_EQ(executable.front(), '/');
    // program_invocation_short_name is the GNU C library's name of the running test binary.
    // Finding it proves that the folder is the executable's own.
    EXPECT_TRUE(fs->PathExists(executable + program_invocation_short_name, FIND_FILE)) << executable;

    auto* native = static_cast<wxWidgets::FileSystem*>(fs);
    // Dot parts are resolved in the text: "/a/./b/../c" becomes "/a/c".
    EXPECT_EQ(native->MakeAbsolutePath("/a/./b/../c"), "/a/c");
    // A relative path is appended to the current folder, which already ends with '/'.
    EXPECT_EQ(native->MakeAbsolutePath("x/y"), fs->GetCurrentDirectory() + "x/y");

    const char* saved = std::getenv("XDG_CONFIG_HOME");
    std::string previous = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/tmp/config//here", 1);
    // Doubled slashes are merged, and unlike the two folders above no trailing '/' is added.
    EXPECT_EQ(fs->GetUserDataDirectory(), "/tmp/config/here");
    if (saved)
        setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST_F(FileSystemTest, LeftoverHandlesAreClosedAndCounted)
{
    dir.WriteFile("a", "");
    fs->OpenFile(At("a"), OPEN_READ);
    fs->OpenFile(At("a"), OPEN_READ);
    DebugCapture capture;
    // TearDown is called here so that its message can be captured. SetUp then rebuilds the fixture
    // for the TearDown that gtest runs after the test.
    TearDown();
    EXPECT_EQ(capture.Text(), "2 file(s) were closed automatically at program termination (native FS)\n");
    SetUp();
}

using FileSystemDeathTest = FileSystemTest;

TEST_F(FileSystemDeathTest, ForeignHandlesAndTextlessCodesAreFatal)
{
    // A default-made handle that OpenFile never returned.
    FileHandle stranger;
    char byte;
    // EXPECT_EXIT runs each call in a child process, so the exit with code 1 and its message do
    // not end this test.
    EXPECT_EXIT(fs->ReadFile(&stranger, &byte, 1), testing::ExitedWithCode(1),
        "FileSystem.ReadFile\\(\\): file handle is wrong or file is not opened");
    EXPECT_EXIT(fs->CloseFile(&stranger), testing::ExitedWithCode(1),
        "FileSystem.CloseFile\\(\\): file handle is wrong or file is not opened");
    EXPECT_EXIT(fs->IsFileAtEof(&stranger), testing::ExitedWithCode(1),
        "Zobrel::FileSystem.IsFileAtEof\\(\\): invalid file handle");
    fs->SetLastError(-12);
    // -12 has no text, and asking for one ends the process.
    EXPECT_EXIT(fs->GetErrorText(), testing::ExitedWithCode(1), "Panic error");
    // Closing a null handle returns normally instead of exiting.
    fs->CloseFile(nullptr);
}

} // namespace
} // namespace Zobrel
