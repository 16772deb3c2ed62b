/*
 * Tests the script utility helpers against a temporary directory that is also mounted as a bundle.
 * The areas covered are zipped base64 blobs, archive sniffing, localization, whole-file saves
 * (including a save killed mid-write and a save into a packed bundle), the application data
 * profile, object dumps, the class list, shell launching, special folders and date formatting.
 * Fixture tests write through the bundle manager and then check the bytes on disk with dir's own
 * readers. Profile tests create VarManager, then the wxWidgets ProfileSystem, and destroy them in
 * reverse order. EXPECT_EXIT runs each fatal call in a child process and expects exit code 1 and a
 * message.
 */
#include "Common/App/ScriptUtilities.h"
#include "Common/Core/DebugOutput.h"
#include "Common/Objects/ArchiveKind.h"
#include "Common/Scene/SceneFiles.h"

#include "Common/Objects/ClassInfo.h"
#include "Common/Objects/ClassRegistry.h"
#include "Common/Objects/ITextArchive.h"
#include "Common/Storage/Localization.h"
#include "Common/Storage/MemoryStream.h"
#include "Common/Storage/PackedBundle.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/wxWidgets/ProfileSystem.h"
#include "tests/Common/App/ScriptFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace AppTest {
namespace {

using namespace Zobrel;

// Storage fixture whose temporary directory is also mounted, so the relative paths the helpers
// take resolve inside it.
class ScriptUtilitiesTest : public VandrilTest::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        // Must follow the base SetUp, which provides bundles and dir.
        bundles->MountDirectory(dir.Path());
    }
};

TEST(ZipToBase64Test, GivesTheLengthAndZlibStreamInBase64Lines)
{
    // Fixed expected strings pin the exact layout of the blob; even the empty input produces a
    // full blob and decodes back to the empty string.
    EXPECT_EQ(ZipToBase64(""), "AAAAAHicAwAAAAAB\r\n");
    EXPECT_EQ(ZipToBase64("hello"), "BQAAAHicy0jNyckHAAYsAhU=\r\n");
    EXPECT_EQ(UnzipFromBase64("AAAAAHicAwAAAAAB\r\n"), "");

    std::string text;
    // Four hundred values of up to three digits spread the encoding over several lines; i * 7919 %
    // 1000 varies them, e.g. i = 1 gives 919 and i = 2 gives 838.
    for (int i = 0; i < 400; ++i)
        text += std::to_string(i * 7919 % 1000) + ",";
    const std::string encoded = ZipToBase64(text);
    size_t lineStart = 0;
    // Walks each CR LF in turn: the line before it may hold at most 72 characters, and lineStart
    // then moves past the two end bytes.
    for (size_t end = encoded.find("\r\n"); end != std::string::npos; end = encoded.find("\r\n", lineStart)) {
        EXPECT_LE(end - lineStart, 72u);
        lineStart = end + 2;
    }
    EXPECT_EQ(lineStart, encoded.size()) << "the last line ends with CR LF too";
    // One full line with its CR LF is 74 characters, so more than 80 proves at least two lines
    // were written.
    EXPECT_GT(encoded.size(), 80u);
    EXPECT_EQ(UnzipFromBase64(encoded), text);
}

TEST(ZipToBase64Test, DamagedBlobsAreTheUncompressErrorBeforeAnyAllocation)
{
    // A length word of 0xFFFFFFFF over a few bytes must not reserve 4 GiB.
    for (const char* damaged : { "", "AAA=", "/////3icAwAAAAAB", "BQAAAHicy0jNyckHAAYsAAA=", "BAAAAHicy0jNyckHAAYsAhU=" })
        EXPECT_EXIT(UnzipFromBase64(damaged), testing::ExitedWithCode(1), "Uncompress error!") << damaged;
    // A length word above the real length gives the bytes there are.
    EXPECT_EQ(UnzipFromBase64("BgAAAHicy0jNyckHAAYsAhU="), "hello");
}

TEST(IsBinaryArchiveTest, AZeroInTheFirstFourBytesMeansBinary)
{
    struct Case {
        std::string bytes;
        bool binary;
    };
    // Only a zero among the first four bytes marks binary; the two-byte stream with a zero at
    // index 1 reads as text, so streams shorter than four bytes, empty included, are never binary.
    for (const Case& c : { Case { std::string("\0abc", 4), true }, Case { std::string("abc\0", 4), true },
             Case { "abcd", false }, Case { std::string("a\0", 2), false }, Case { "", false } }) {
        MemoryStream stream(c.bytes.data(), static_cast<int>(c.bytes.size()), 0);
        EXPECT_EQ(IsBinaryArchive(stream), c.binary) << c.bytes.size();
        // The check must leave the stream at byte 0, so a reader can start from the beginning
        // afterwards.
        EXPECT_EQ(stream.GetPosition(), 0);
    }
}

TEST(LocalizeTest, LooksUpTheKeyWithoutItsDollar)
{
    Localization dictionary;
    dictionary.SetEntry("Hello", "Bonjour");
    struct Case {
        const char* text;
        bool hide;
        const char* result;
    };
    // The key is found with or without its leading $; with hide set, a found key yields the empty
    // string, while a missing key comes back unchanged, $ included.
    for (const Case& c : { Case { "$Hello", false, "Bonjour" }, Case { "Hello", false, "Bonjour" },
             Case { "$Hello", true, "" }, Case { "$Bye", false, "$Bye" }, Case { "$Bye", true, "$Bye" },
             Case { "", false, "" } })
        EXPECT_EQ(Localize(&dictionary, c.hide, c.text), c.result) << c.text << " " << c.hide;
    // A null dictionary returns the text as given.
    EXPECT_EQ(Localize(nullptr, false, "$Hello"), "$Hello");
}

TEST_F(ScriptUtilitiesTest, TextFilesAreSavedWholeAndReadBack)
{
    dir.WriteFile("save/slot.txt", "old contents");
    // The embedded NUL proves the full std::string length is written; the old 12-byte contents
    // must be replaced whole by the 8 new bytes.
    SaveStringToFile("save/slot.txt", std::string("new\0text", 8));
    EXPECT_EQ(dir.ReadFile("save/slot.txt"), std::string("new\0text", 8));
    EXPECT_EQ(LoadFileToString("save/slot.txt"), std::string("new\0text", 8));
    EXPECT_TRUE(VandrilTest::SavingLeftovers(dir / "save/slot.txt").empty());
    // A path through .. must reach the same 8-byte file.
    EXPECT_EQ(LoadFileToString("save/../save/slot.txt").size(), 8u);

    // An empty string still creates the file.
    SaveStringToFile("fresh.txt", "");
    EXPECT_TRUE(DoesFileExist("fresh.txt"));
    EXPECT_EQ(LoadFileToString("fresh.txt"), "");

    // A directory counts as a path but not as a file.
    EXPECT_TRUE(DoesPathExist("save"));
    EXPECT_FALSE(DoesFileExist("save"));
    EXPECT_FALSE(DoesPathExist("nothing"));
    // Loading a missing file is fatal, with exit code 1 and the stream message.
    EXPECT_EXIT(LoadFileToString("nothing.txt"), testing::ExitedWithCode(1), "Failed to create file stream");
}

TEST_F(ScriptUtilitiesTest, AKilledSaveLeavesTheOldOrTheNewText)
{
    // A large file widens the window in which the kill can land during a write.
    constexpr size_t SIZE = 300000;
    dir.WriteFile("slot.txt", std::string(SIZE, 'a'));
    for (int attempt = 0; attempt < 25; ++attempt) {
        // The child never leaves its loop: it keeps rewriting slot.txt with a uniform string whose
        // letter changes each round ('b' in round 1, 'c' in round 2) until the parent kills it.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int round = 1;; ++round)
                SaveStringToFile("slot.txt", std::string(SIZE, static_cast<char>('a' + round % 26)));
        }
        // The wait varies per attempt so the kill lands at different points of a save, e.g.
        // attempt 0 waits 500 µs, attempt 1 waits 897 µs and attempt 16 waits 500 + 6352 % 6000 =
        // 852 µs.
        usleep(static_cast<useconds_t>(500 + attempt * 397 % 6000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string text = dir.ReadFile("slot.txt");
        // The file must be full size and all one letter, so it is either the old text or one
        // complete new text, never a mix or a truncation.
        ASSERT_EQ(text.size(), SIZE) << "attempt " << attempt;
        EXPECT_EQ(text.find_first_not_of(text[0]), std::string::npos) << "attempt " << attempt;
    }
}

TEST_F(ScriptUtilitiesTest, TextFilesGoIntoAPackedBundleForWriting)
{
    // Creates an empty package on disk, then mounts it read-write and makes it the target for
    // saves, in that order.
    PackedBundle::Open(At("Save.dat"), OPEN_CREATE_ALWAYS);
    ASSERT_TRUE(bundles->MountPackage(At("Save.dat"), OPEN_READ | OPEN_WRITE));
    bundles->SetBundlePathForWriting(At("Save.dat"));
    SaveStringToFile("slot.txt", "packed");
    EXPECT_EQ(LoadFileToString("slot.txt"), "packed");
    // The text went into the package, so no loose slot.txt exists in the directory.
    EXPECT_FALSE(std::ifstream(At("slot.txt")).good());
}

TEST_F(ScriptUtilitiesTest, ApplicationDataRoundTripsThroughTheProfile)
{
    // Points the profile location into the temporary directory, so the test reads and writes only
    // there.
    setenv("XDG_DATA_HOME", At("data").c_str(), 1);
    SubSystemSingleton<VarManager>::Create();
    SubSystemSingleton<ProfileSystem, wxWidgets::ProfileSystem>::Create();

    // Before any save there is no profile, so reading gives null.
    EXPECT_EQ(ReadApplicationData(), nullptr);
    Dragon dragon;
    EXPECT_EQ(SaveApplicationData(&dragon), PROFILE_OK);
    std::unique_ptr<Object> read(ReadApplicationData());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetClassName(), "Test::Dragon");
    // Equal dumps show every property survived the round trip.
    EXPECT_EQ(DumpObject(read.get()), DumpObject(&dragon));

    // A damaged profile reads as none.
    const std::string profile = ProfileSystem::GetInstance()->GetProfilePath();
    std::string bytes = VandrilTest::ReadWholeFile(profile);
    // Flipping bit 0x20 of the last byte damages the stored profile without changing its size.
    bytes.back() ^= 0x20;
    std::ofstream(profile, std::ios::binary) << bytes;
    EXPECT_EQ(ReadApplicationData(), nullptr);

    SubSystemSingleton<ProfileSystem, wxWidgets::ProfileSystem>::Destroy();
    SubSystemSingleton<VarManager>::Destroy();
    unsetenv("XDG_DATA_HOME");
}

// A profile with a good checksum that this release cannot read (damaged text,
// or a class or property renamed since it was saved) must not lock the
// player out: it reads as none, says why, and stays until the next save.
TEST_F(ScriptUtilitiesTest, UnreadableApplicationDataReadsAsNoneAndIsKept)
{
    setenv("XDG_DATA_HOME", At("data").c_str(), 1);
    SubSystemSingleton<VarManager>::Create();
    SubSystemSingleton<ProfileSystem, wxWidgets::ProfileSystem>::Create();
    ProfileSystem* profiles = ProfileSystem::GetInstance();
    const std::string profile = profiles->GetProfilePath();
    // Its first instance registers the class the profiles name.
    Dragon dragon;

    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Each case writes raw text through the profile system, so the file is framed like a normal
    // save but its contents fail when read; reason is a substring expected in the debug output.
    // The cut-short case has an empty reason, which every text contains, so only the common
    // message is checked for it.
    const Case cases[] = {
        { "text that does not parse", "\"Test::Dragon\" [\r\n]\r\n", "Syntax error on line 1" },
        { "text cut short", "\"Test::Dragon\" {\r\n", "" },
        { "a renamed class", "\"Test::Wyvern\" {\r\n}\r\n", "Test::Wyvern" },
        { "a removed property", "\"Test::Dragon\" {\r\n\tWings 2\r\n}\r\n", "Wings" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStream saved(c.text.data(), static_cast<int>(c.text.size()), MemoryStream::AUTO_RESIZE);
        ASSERT_EQ(profiles->Save(saved), PROFILE_OK);
        // Snapshot taken before the read, to prove that reading leaves the file byte for byte
        // untouched.
        const std::string bytes = VandrilTest::ReadWholeFile(profile);
        DebugCapture debug;
        EXPECT_EQ(ReadApplicationData(), nullptr);
        EXPECT_THAT(debug.Text(), testing::HasSubstr("Application data \"" + profile + "\" not read: "));
        EXPECT_THAT(debug.Text(), testing::HasSubstr(c.reason));
        EXPECT_EQ(VandrilTest::ReadWholeFile(profile), bytes);
    }

    // The next save replaces it, and the game reads its data again.
    EXPECT_EQ(SaveApplicationData(&dragon), PROFILE_OK);
    std::unique_ptr<Object> read(ReadApplicationData());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetClassName(), "Test::Dragon");

    SubSystemSingleton<ProfileSystem, wxWidgets::ProfileSystem>::Destroy();
    SubSystemSingleton<VarManager>::Destroy();
    unsetenv("XDG_DATA_HOME");
}

// Outside a reader that recovers, the same failures stay fatal.
TEST_F(ScriptUtilitiesTest, ArchiveFailuresOutsideApplicationDataStayFatal)
{
    const std::string text = "\"Test::Wyvern\" {\r\n}\r\n";
    MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
    // A scene archive does not recover, so the unregistered class stops the process with exit code
    // 1.
    ITextArchive archive(stream, "scene");
    EXPECT_EXIT(
        ReadObjectFromArchive(archive), testing::ExitedWithCode(1), "Unregistered class: Test::Wyvern");
}

TEST_F(ScriptUtilitiesTest, DumpedObjectsReadBackAsTheSameClass)
{
    Hatchling hatchling;
    // A runtime class set on the object must survive the dump along with its C++ class name.
    hatchling.SetRuntimeClass("Pet");
    const std::string dump = DumpObject(&hatchling);
    // Dumps contain no CR, so their lines end in LF alone.
    EXPECT_EQ(dump.find('\r'), std::string::npos);
    MemoryStream stream(dump.data(), static_cast<int>(dump.size()), 0);
    ITextArchive archive(stream, "dump");
    std::unique_ptr<Object> read(ReadObjectFromArchive(archive));
    EXPECT_EQ(read->GetClassName(), "Test::Hatchling");
    EXPECT_EQ(read->GetRuntimeClass(), "Pet");
}

TEST_F(ScriptUtilitiesTest, TheClassListIsSortedByteWiseWithoutAFinalLineEnd)
{
    Hatchling registered; // makes sure some classes are registered
    // WriteClassList writes classes.txt into the current directory, so the test switches to the
    // temporary directory and switches back before the checks.
    const std::string previous = fs->GetCurrentDirectory();
    ASSERT_TRUE(fs->SetCurrentDirectory(dir.Path()));
    // Stale contents must be replaced whole.
    dir.WriteFile("classes.txt", "stale");
    WriteClassList();
    ASSERT_TRUE(fs->SetCurrentDirectory(previous));

    std::vector<ClassInfo*> classes;
    ClassRegistry::GetInstance().GetClassList(classes);
    std::string expected;
    // Joins the names in registry order with LF between them and none after, e.g. two names A and
    // B give A, LF, B.
    for (const ClassInfo* info : classes)
        expected += (expected.empty() ? "" : "\n") + info->GetClassName();
    const std::string written = dir.ReadFile("classes.txt");
    EXPECT_EQ(written, expected);
    EXPECT_NE(written.find("Test::Hatchling"), std::string::npos);
    EXPECT_NE(written.back(), '\n');
    EXPECT_LT(written.find("Test::Hatchling"), written.find("Zobrel::Object")); // 'T' before 'Z'
}

TEST(ShellExecuteTest, LinksOpenInTheBrowserAndAllElseRunsAsACommand)
{
    std::vector<std::string> opened;
    // The first launcher takes links and the second takes commands; both append to opened so the
    // routing can be checked.
    SetShellLaunchers({ [&](const std::string& link) { opened.push_back("link " + link); },
        [&](const std::string& command) { opened.push_back("run " + command); } });
    for (const char* target : { "http://example.org/a", "https://example.org/b", "macappstore://app", "notepad x.txt",
             "HTTP://upper" })
        ShellExecute(target);
    // Resetting before the check leaves no launcher holding a reference to the local vector once
    // the test ends.
    SetShellLaunchers({});
    EXPECT_EQ(opened, (std::vector<std::string> { "link http://example.org/a", "link https://example.org/b",
                          "link macappstore://app", "run notepad x.txt", "run HTTP://upper" }));
}

TEST_F(ScriptUtilitiesTest, SpecialFoldersFollowTheUsersFolderSettings)
{
    const std::string home = At("home");
    // The settings file names folders relative to $HOME, and the folders are created so that they
    // exist when they are looked up.
    dir.WriteFile("config/user-dirs.dirs",
        "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    dir.WriteFile("home/Schreibtisch/.keep", "");
    dir.WriteFile("home/Dokumente/.keep", "");
    // HOME is saved so it can be put back before the assertions run.
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", At("config").c_str(), 1);
    const std::string desktop = GetDesktopDirectory();
    const std::string documents = GetDocumentsDirectory();
    setenv("HOME", savedHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(desktop, home + "/Schreibtisch");
    EXPECT_EQ(documents, home + "/Dokumente");
}

TEST(DateTimeTest, FormatsTheLocalTimeAndRefusesOverlongResults)
{
    const std::string year = GetCurrentDateTime("%Y");
    EXPECT_EQ(year.size(), 4u);
    // A format of 127 plain characters comes back whole, while 128 gives the empty string, so
    // results are limited to 127 characters.
    EXPECT_EQ(GetCurrentDateTime(std::string(127, 'x')), std::string(127, 'x'));
    EXPECT_EQ(GetCurrentDateTime(std::string(128, 'x')), "");
    int hour = -1, minute = -1, second = -1;
    GetCurrentHourMinSec(hour, minute, second);
    // A second of 60 allows for a leap second.
    EXPECT_TRUE(hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second <= 60);
}

} // namespace
} // namespace AppTest
