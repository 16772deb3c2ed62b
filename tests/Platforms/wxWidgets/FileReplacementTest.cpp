/*
 * Tests of the file system's ReplaceFile, CopyFile and OpenFile with OPEN_CREATE_NEW: links
 * planted at the names they use, two processes saving at once, files left by killed saves, long
 * names, and failures. The storage fixture supplies the folder, the file system and full paths.
 * OtherNames lists whatever is left beside the target. EndedProcess gives the id of a process that
 * has been reaped, so a leftover name can appear to belong to a dead saver.
 */
#include "tests/Common/Storage/StorageFixture.h"

#include <climits>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace Zobrel {
namespace {

using VandrilTest::ReadWholeFile;

class FileReplacementTest : public VandrilTest::StorageTest {
protected:
    // Names in the test folder other than `except`.
    std::vector<std::string> OtherNames(const std::string& except) const
    {
        // Skips "." and ".." as well as `except`; a folder that cannot be opened yields an empty
        // list.
        std::vector<std::string> names;
        if (DIR* folder = ::opendir(dir.Path().c_str())) {
            while (dirent* entry = ::readdir(folder)) {
                std::string name = entry->d_name;
                if (name != "." && name != ".." && name != except)
                    names.push_back(name);
            }
            ::closedir(folder);
        }
        return names;
    }

    // The id of a process that has ended.
    static pid_t EndedProcess()
    {
        // The child exits at once and waitpid reaps it, so the returned id names no running
        // process unless the system reuses it.
        pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }
};

TEST_F(FileReplacementTest, ALinkAtTheOldTemporaryNameIsNeitherWrittenThroughNorPutInPlace)
{
    dir.WriteFile("victim.txt", "precious");
    dir.WriteFile("save.dat", "old");
    // The link sits at "save.dat.saving", pointing to victim.txt.
    ASSERT_EQ(::symlink(At("victim.txt").c_str(), At("save.dat.saving").c_str()), 0);

    EXPECT_EQ(fs->ReplaceFile(At("save.dat"), { "new" }), REPLACE_DONE);
    EXPECT_EQ(dir.ReadFile("victim.txt"), "precious");
    struct stat status;
    // lstat does not follow a link, so S_ISREG proves that the saved name is a regular file, not
    // the planted link.
    ASSERT_EQ(::lstat(At("save.dat").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(dir.ReadFile("save.dat"), "new");
}

TEST_F(FileReplacementTest, ACopyDoesNotWriteThroughALinkBesideItsDestination)
{
    dir.WriteFile("victim.txt", "precious");
    dir.WriteFile("source.txt", "copied");
    // False is passed as CopyFile's third argument; the link sits at the name "copy.txt.copying".
    ASSERT_EQ(::symlink(At("victim.txt").c_str(), At("copy.txt.copying").c_str()), 0);
    EXPECT_TRUE(fs->CopyFile(At("source.txt"), At("copy.txt"), false));
    EXPECT_EQ(dir.ReadFile("copy.txt"), "copied");
    EXPECT_EQ(dir.ReadFile("victim.txt"), "precious");
}

TEST_F(FileReplacementTest, CreatingANewFileRefusesALinkAtItsName)
{
    dir.WriteFile("victim.txt", "precious");
    ASSERT_EQ(::symlink(At("victim.txt").c_str(), At("link").c_str()), 0);
    ASSERT_EQ(::symlink(At("nowhere").c_str(), At("dangling").c_str()), 0);
    // A link to an existing file and a dangling link are both refused, and the dangling link's
    // target is not created.
    EXPECT_EQ(fs->OpenFile(At("link"), OPEN_WRITE | OPEN_CREATE_NEW), nullptr);
    EXPECT_EQ(fs->OpenFile(At("dangling"), OPEN_WRITE | OPEN_CREATE_NEW), nullptr);
    EXPECT_FALSE(fs->PathExists(At("nowhere"), FIND_FILE));
    EXPECT_EQ(dir.ReadFile("victim.txt"), "precious");
}

TEST_F(FileReplacementTest, TwoProcessesSavingOneFileBothSucceed)
{
    // Each child saves 300 times 4096 bytes of its own letter and exits with 1 if any save was not
    // REPLACE_DONE.
    constexpr int SAVES = 300;
    const std::string target = At("profile.dat");
    std::vector<pid_t> savers;
    for (char mark : { 'a', 'b' }) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            const std::string contents(4096, mark);
            for (int i = 0; i < SAVES; ++i)
                failures += fs->ReplaceFile(target, { contents }) != REPLACE_DONE;
            ::_exit(failures > 0 ? 1 : 0);
        }
        savers.push_back(child);
    }
    for (pid_t saver : savers) {
        int status = 0;
        ASSERT_EQ(::waitpid(saver, &status, 0), saver);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    }
    const std::string kept = ReadWholeFile(target);
    // The kept file is entirely one letter, never a mix, and no temporary names are left beside
    // it.
    EXPECT_TRUE(kept == std::string(4096, 'a') || kept == std::string(4096, 'b'));
    EXPECT_TRUE(OtherNames("profile.dat").empty());
}

TEST_F(FileReplacementTest, TheNextSaveRemovesWhatEndedSavesLeftAndSparesRunningOnes)
{
    // Temporary names follow "<name>.saving.<pid>.<suffix>". Only the one whose pid has ended and
    // whose name matches save.dat is removed; the running process's file, the plain ".saving" file
    // and other.dat's file stay.
    const std::string ended = std::to_string(EndedProcess());
    const std::string running = std::to_string(::getpid());
    dir.WriteFile("save.dat.saving." + ended + ".1a2b", "left by a kill");
    dir.WriteFile("save.dat.saving." + running + ".3c4d", "being written");
    dir.WriteFile("save.dat.saving", "not ours");
    dir.WriteFile("other.dat.saving." + ended + ".5e6f", "another file's");

    EXPECT_EQ(fs->ReplaceFile(At("save.dat"), { "new" }), REPLACE_DONE);
    EXPECT_EQ(dir.ReadFile("save.dat"), "new");
    EXPECT_FALSE(fs->PathExists(At("save.dat.saving." + ended + ".1a2b"), FIND_FILE));
    EXPECT_TRUE(fs->PathExists(At("save.dat.saving." + running + ".3c4d"), FIND_FILE));
    EXPECT_TRUE(fs->PathExists(At("save.dat.saving"), FIND_FILE));
    EXPECT_TRUE(fs->PathExists(At("other.dat.saving." + ended + ".5e6f"), FIND_FILE));
}

// Every legal name saves, up to the longest the system allows: the file
// beside fits whatever the name's length, and what a killed save of such a
// name left is still found and removed by the next.
TEST_F(FileReplacementTest, NamesUpToTheLongestLegalOneSave)
{
    // NAME_MAX is the longest single name the system allows. Each length is saved once with a
    // writer that exits mid-save, then saved normally.
    for (const size_t length : { size_t(200), size_t(232), size_t(240), size_t(NAME_MAX) }) {
        SCOPED_TRACE(length);
        const std::string name(length, 'n');
        pid_t child = ::fork();
        if (child == 0) {
            // The writer ends the child inside the save, which stands for a killed save. The
            // `_exit(1)` runs only if the writer is never called.
            fs->ReplaceFile(At(name), [](FileHandle*) -> bool { ::_exit(0); });
            ::_exit(1);
        }
        ::waitpid(child, nullptr, 0);
        // The killed save leaves exactly one file beside the target; since the child has been
        // reaped, the next save removes it.
        EXPECT_EQ(OtherNames(name).size(), 1u) << "the killed save left nothing";

        EXPECT_EQ(fs->ReplaceFile(At(name), { "saved" }), REPLACE_DONE) << fs->GetErrorText();
        EXPECT_EQ(dir.ReadFile(name), "saved");
        EXPECT_TRUE(OtherNames(name).empty());
        ::unlink(At(name).c_str());
    }
}

TEST_F(FileReplacementTest, AFailedSaveLeavesTheOldFileAndNothingBeside)
{
    dir.WriteFile("save.dat", "old");
    // A writer that returns false makes the save REPLACE_NOT_WRITTEN, with the old contents kept
    // and nothing left beside them.
    const FileSystem::ContentWriter refuse = [](FileHandle*) { return false; };
    EXPECT_EQ(fs->ReplaceFile(At("save.dat"), refuse), REPLACE_NOT_WRITTEN);
    EXPECT_EQ(dir.ReadFile("save.dat"), "old");
    EXPECT_TRUE(OtherNames("save.dat").empty());

    // A missing parent folder gives REPLACE_NOT_CREATED, with FS_NOT_FOUND as the last error.
    EXPECT_EQ(fs->ReplaceFile(At("missing/save.dat"), { "new" }), REPLACE_NOT_CREATED);
    EXPECT_EQ(fs->GetLastError(), FS_NOT_FOUND);
}

} // namespace
} // namespace Zobrel
