/*
 * Runs wxWidgets::ProfileSystem, created as the ProfileSystem singleton next to a VarManager,
 * against real files in a folder made for each test. A profile file holds a checksum word and a
 * length word, both little-endian, followed by the data. Save writes that file, and Load and
 * CheckData read it back, reporting a PROFILE_ result that GetLastError then repeats. Other tests
 * make saving fail through a file size limit, kill a saving child process at varied moments, and
 * check that saving an empty stream ends the process.
 */
#include "Common/Core/Crc32.h"
#include "Common/Storage/MemoryStream.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/wxWidgets/ProfileSystem.h"
#include "tests/Common/Storage/StorageFixture.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Zobrel {
namespace {

std::string Word(std::uint32_t value)
{
    return VandrilTest::LittleEndianWord(value);
}

std::string ProfileBytes(const std::string& data) { return VandrilTest::ProfileFileBytes(data); }

// Profiles live below the test's own folder: XDG_DATA_HOME and
// XDG_CONFIG_HOME point into it while the profile system is alive.
class ProfileSystemTest : public VandrilTest::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        setenv("XDG_DATA_HOME", At("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", At("config").c_str(), 1);
        // The VarManager is created first and destroyed last, because the profile path reads
        // ProductVersion from it.
        SubSystemSingleton<VarManager>::Create();
        SubSystemSingleton<ProfileSystem, wxWidgets::ProfileSystem>::Create();
        profiles = ProfileSystem::GetInstance();
    }
    void TearDown() override
    {
        SubSystemSingleton<ProfileSystem, wxWidgets::ProfileSystem>::Destroy();
        SubSystemSingleton<VarManager>::Destroy();
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        StorageTest::TearDown();
    }

    // The global folder is the default, so files land under XDG_DATA_HOME, which points at "data".
    const std::string relativePath = "data/Company name/Vandril/Profile_1.00.dat";

    int SaveText(const std::string& text)
    {
        MemoryStream stream(text.data(), static_cast<int>(text.size()), MemoryStream::AUTO_RESIZE);
        return profiles->Save(stream);
    }

    std::string LoadText(int expected)
    {
        MemoryStream stream;
        // The stream starts non-empty, so its returned contents show that Load replaces them. A
        // failed load leaves an empty string, as the damaged cases expect.
        stream.WriteCString("left over");
        EXPECT_EQ(profiles->Load(stream), expected);
        return stream.GetContentsAsString();
    }

    ProfileSystem* profiles = nullptr;
};

TEST_F(ProfileSystemTest, PathsFollowTheVariablesAndTheFolderChoice)
{
    EXPECT_EQ(profiles->GetProfilePath(), At("data") + "/Company name/Vandril/Profile_1.00.dat");
    EXPECT_TRUE(profiles->GetUseGlobalDirectory());
    profiles->SetUseGlobalDirectory(false);
    VarManager::GetInstance()->SetString("ProductVersion", "2.5");
    // Turning the global folder off moves the file under XDG_CONFIG_HOME, and the version in its
    // name follows ProductVersion.
    EXPECT_EQ(profiles->GetProfilePath(), At("config") + "/Company name/Vandril/Profile_2.5.dat");
}

TEST_F(ProfileSystemTest, SaveWritesTheChecksummedFile)
{
    EXPECT_EQ(SaveText("abc"), PROFILE_OK);
    // The file holds the checksum, then the length 3, then the bytes. Saving leaves no temporary
    // files beside it.
    EXPECT_EQ(dir.ReadFile(relativePath), Word(0x352441C2) + Word(3) + "abc");
    EXPECT_EQ(profiles->GetProfileSize(), 131072);
    EXPECT_EQ(profiles->CheckData(), PROFILE_OK);
    EXPECT_EQ(LoadText(PROFILE_OK), "abc");
    EXPECT_TRUE(VandrilTest::SavingLeftovers(At(relativePath)).empty());

    EXPECT_EQ(SaveText("second"), PROFILE_OK);
    EXPECT_EQ(LoadText(PROFILE_OK), "second");
}

TEST_F(ProfileSystemTest, DamagedFilesAreCorrupted)
{
    struct Case {
        const char* what;
        std::string bytes;
        int check, load;
    };
    const Case cases[] = {
        { "header only", Word(0) + Word(0), PROFILE_CORRUPTED, PROFILE_CORRUPTED },
        { "length past the end", Word(0) + Word(100) + "abc", PROFILE_CORRUPTED, PROFILE_CORRUPTED },
        { "huge length", Word(0) + Word(0xFFFFFFFF) + "abc", PROFILE_CORRUPTED, PROFILE_CORRUPTED },
        { "wrong checksum", Word(1) + Word(3) + "abc", PROFILE_CORRUPTED, PROFILE_CORRUPTED },
        { "a byte too many", ProfileBytes("abc") + "x", PROFILE_OK, PROFILE_CORRUPTED },
        { "empty data", ProfileBytes("") + "x", PROFILE_OK, PROFILE_CORRUPTED },
        { "good", ProfileBytes("abc"), PROFILE_OK, PROFILE_OK },
    };
    for (const Case& c : cases) {
        dir.WriteFile(relativePath, c.bytes);
        EXPECT_EQ(profiles->CheckData(), c.check) << c.what;
        EXPECT_EQ(profiles->GetLastError(), c.check) << c.what;
        std::string loaded = LoadText(c.load);
        EXPECT_EQ(loaded, c.load == PROFILE_OK ? "abc" : "") << c.what;
        // Neither a check nor a load changes or removes a damaged file.
        EXPECT_EQ(dir.ReadFile(relativePath), c.bytes) << "the file is not touched: " << c.what;
    }
}

TEST_F(ProfileSystemTest, MissingProfilesAndDeletion)
{
    // Before any path is built there is nothing to delete.
    EXPECT_FALSE(profiles->DeleteProfile()) << "no path has been built yet";
    EXPECT_EQ(profiles->CheckData(), PROFILE_NODATA);
    // CheckFreeSpace does not overwrite the last error, which stays PROFILE_NODATA.
    EXPECT_EQ(profiles->CheckFreeSpace(), PROFILE_OK);
    EXPECT_EQ(profiles->GetLastError(), PROFILE_NODATA);
    EXPECT_EQ(LoadText(PROFILE_NODATA), "");

    EXPECT_EQ(SaveText("x"), PROFILE_OK);
    EXPECT_TRUE(profiles->DeleteProfile());
    EXPECT_EQ(profiles->CheckData(), PROFILE_NODATA);
}

TEST_F(ProfileSystemTest, AFailedSaveKeepsTheLastGoodProfile)
{
    ASSERT_EQ(SaveText("good"), PROFILE_OK);
    // A disk that takes no more than 4 bytes of a file makes the write fail.
    struct sigaction ignore { }, saved { };
    ignore.sa_handler = SIG_IGN;
    // SIGXFSZ is ignored so that passing the size limit makes the write fail instead of ending the
    // process.
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &saved), 0);
    rlimit unlimited {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    // Only the soft limit drops to 4 bytes. The hard limit stays, so the limit can be raised
    // again; limit and signal are restored before any check runs.
    const rlimit full { 4, unlimited.rlim_max };
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    const int result = SaveText("lost");
    setrlimit(RLIMIT_FSIZE, &unlimited);
    sigaction(SIGXFSZ, &saved, nullptr);
    EXPECT_EQ(result, PROFILE_NOACCESS);
    // The failed save leaves the old file whole and no temporary copies beside it.
    EXPECT_TRUE(VandrilTest::SavingLeftovers(At(relativePath)).empty());
    EXPECT_EQ(profiles->GetLastError(), PROFILE_NOACCESS);
    EXPECT_EQ(LoadText(PROFILE_OK), "good");
}

TEST_F(ProfileSystemTest, KillingASaveAtAnyMomentLeavesALoadableProfile)
{
    ASSERT_EQ(SaveText(std::string(200000, 'A')), PROFILE_OK);
    for (int attempt = 0; attempt < 40; ++attempt) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child never returns from this loop; only the kill ends it.
        if (child == 0) {
            // Saves for ever, alternating two large contents.
            for (int round = 0;; ++round)
                SaveText(std::string(200000 + round % 2, round % 2 ? 'B' : 'A'));
        }
        // 200 plus attempt × 137 mod 3000 microseconds spreads the kill over different moments of
        // a save. For example, attempt 3 waits 200 + 411 = 611.
        usleep(static_cast<useconds_t>(200 + attempt * 137 % 3000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        std::string loaded = LoadText(PROFILE_OK);
        // Either whole content may load, but never a mix of the two or a cut-off file.
        ASSERT_TRUE(loaded == std::string(200000, 'A') || loaded == std::string(200001, 'B'))
            << "attempt " << attempt << " loaded " << loaded.size() << " bytes";
    }
}

TEST_F(ProfileSystemTest, SavingNothingIsFatal)
{
    MemoryStream empty;
    // EXPECT_EXIT runs the save in a child process, which must exit with code 1 and print "Panic
    // error".
    EXPECT_EXIT(profiles->Save(empty), testing::ExitedWithCode(1), "Panic error");
}

} // namespace
} // namespace Zobrel
