#include "ProgramTestFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using testing::HasSubstr;
using testing::Optional;
using VandrilTest::ProgramTest;

// A sanitized program on a loaded machine may take a while to start and end.
constexpr std::chrono::milliseconds RUN_TIMEOUT { 90'000 };

// Starts, says so once it draws frames, and ends itself after a few of them
// unless `endItself` is false; a close (a quit signal) ends it too.
std::string GameThatRuns(bool endItself)
{
    return std::string(R"(
local application = Zobrel.Application:GetInstance()
local frames = 0
listener = Zobrel.Lua__ApplicationListener:new_local()
listener:tolua__set_instance({
    OnUpdate = function(self)
        frames = frames + 1
        if frames == 3 then Print("game is running") end
        if frames == 10 and )") + (endItself ? "true" : "false") + R"( then application:Terminate() end
    end,
    OnClose = function(self) application:Terminate() end,
})
application:SetListener(listener)
application:Startup()
)";
}

// Links to the game folder itself and to "/", and folders that link to each
// other, must not keep the start-up listing folders without end or once per
// path of links: the game starts, and a quit signal that comes while it
// starts still closes it.
TEST_F(ProgramTest, FolderLoopsInTheGameLeaveItsStartAlone)
{
    Program().WriteGameFile("Main.lua", GameThatRuns(true));
    Program().WriteGameFile("Assets/.attributes", "\"*\" MipMaps \"true\"\n");
    for (auto [target, link] : { std::pair { ".", "a" }, std::pair { ".", "b" }, std::pair { "/", "root" },
             std::pair { "..", "Assets/up" } })
        ASSERT_EQ(::symlink(target, Program().GamePath(link).c_str()), 0) << link;
    constexpr int LINKED_FOLDERS = 9;
    for (int from = 0; from < LINKED_FOLDERS; ++from) {
        const std::string folder = "Shared" + std::to_string(from);
        Program().WriteGameFile(folder + "/File.txt", "");
        for (int to = 0; to < LINKED_FOLDERS; ++to) {
            const std::string target = "../Shared" + std::to_string(to);
            if (to == from)
                continue;
            ASSERT_EQ(::symlink(target.c_str(), Program().GamePath(folder + "/To" + std::to_string(to)).c_str()), 0);
        }
    }
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(RUN_TIMEOUT), Optional(0));
    EXPECT_THAT(Program().Output(), HasSubstr("game is running"));

    Program().WriteGameFile("Main.lua", GameThatRuns(false));
    // The start-up timeline's first mark says main runs: a signal before it
    // ends the process by the signal, as the README says.
    Program().SetEnvironment("VANDRIL_FIRST_FRAME_FD", "1");
    Program().Start();
    ASSERT_TRUE(Program().WaitForOutput("main "));
    Program().SendSignal(SIGTERM);
    EXPECT_THAT(Program().WaitForExit(RUN_TIMEOUT), Optional(0));
}

// A FIFO (or any file that is not a regular one) blocks whoever opens it
// until a writer comes; the program refuses it at once with the message of
// the loader that met it.
TEST_F(ProgramTest, AFifoInPlaceOfAGameFileIsRefusedWithTheLoadersMessage)
{
    struct Case {
        const char* file;
        std::string message;
    };
    const Case cases[] = {
        { "Contents.dat", "Unable to open packed bundle: " + Program().GamePath("Contents.dat") },
        { "Patch.dat", "Unable to open packed bundle: " + Program().GamePath("Patch.dat") },
        { "Main.lua", "Failed to load script: Failed to open file Main.lua" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Program().WriteGameFile("Main.lua", GameThatRuns(true));
        std::filesystem::remove(Program().GamePath(c.file));
        ASSERT_EQ(::mkfifo(Program().GamePath(c.file).c_str(), 0600), 0);
        Program().Start();
        EXPECT_THAT(Program().WaitForExit(RUN_TIMEOUT), Optional(1));
        EXPECT_THAT(Program().Output(), HasSubstr(c.message));
        std::filesystem::remove(Program().GamePath(c.file));
    }
}

// Each way a bundle can be damaged ends the start with status 1 and a
// message that names the bundle.
TEST_F(ProgramTest, ADamagedBundleIsNamedInItsMessage)
{
    std::string header(24, '\0');
    const unsigned char signature[] = { 0xCE, 0xDE, 0xED, 0xEC, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0 };
    std::copy(std::begin(signature), std::end(signature), header.begin());
    struct Case {
        const char* file;
        std::string bytes;
        std::int64_t sparseSize;
        const char* message;
    };
    const Case cases[] = {
        { "Contents.dat", "", 0, "Unable to read packed bundle header: " },
        { "Contents.dat", "\x13\x37\xC0\xDE random bytes that are not a bundle at all", 0, "Invalid bundle signature: " },
        { "Patch.dat", "-- a text file saved under the patch's name\nPrint('hello')\n", 0, "Invalid bundle signature: " },
        { "Contents.dat", "", std::int64_t(3) << 30, "Invalid bundle signature: " },
        { "Patch.dat", header, 0, "Packed bundle is corrupted: " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.message);
        Program().WriteGameFile("Main.lua", GameThatRuns(true));
        Program().WriteGameFile(c.file, c.bytes);
        if (c.sparseSize > 0)
            std::filesystem::resize_file(Program().GamePath(c.file), static_cast<std::uintmax_t>(c.sparseSize));
        Program().Start();
        EXPECT_THAT(Program().WaitForExit(RUN_TIMEOUT), Optional(1));
        EXPECT_THAT(Program().Output(), HasSubstr(c.message + Program().GamePath(c.file) + "\n"));
        std::filesystem::remove(Program().GamePath(c.file));
    }
}

// An image whose one animator has the fields given; "Property" is on line 4,
// "Frames" on line 5 and "Keys" on line 7.
std::string ImageAnimator(const std::string& valueType, const std::string& property, const std::string& frames,
    const std::string& attributes, const std::string& keys)
{
    return "\"Zobrel::Image\" {\n"
           "    Animators [\n"
           "        \"Zobrel::TypedAnimator<" + valueType + ">\" {\n"
           "            Property \"" + property + "\"\n"
           "            Frames [ " + frames + " ]\n"
           "            Attributes [ " + attributes + " ]\n"
           "            Keys [ " + keys + " ]\n"
           "        }\n"
           "    ]\n"
           "}\n";
}

// The game's own files that a loader refuses are named, with the line where
// the format has lines, so that the author finds what to fix.
TEST_F(ProgramTest, ScenePropertyAndAnimatorMistakesAreNamedWithTheirFileAndLine)
{
    struct Case {
        const char* file;
        std::string bytes;
        const char* load;
        const char* message;
    };
    const Case cases[] = {
        { "Menu.scene", "\"Zobrel::Text\" {\n    FontSise 12\n}\n",
            "Zobrel.LoadSceneFromFile(Zobrel.Actor:new(), 'Menu.scene')",
            "Unknown field or collection: FontSise in Zobrel::Text\n File: Menu.scene, line 2" },
        { "Scale.scene", ImageAnimator("Zobrel::Vector2", "Scale@Zobrel::Image", "0 5", "0 0", "[ 1 1 ] [ 2 2 ]"),
            "Zobrel.LoadSceneFromFile(Zobrel.Actor:new(), 'Scale.scene')",
            "Unknown property 'Scale' in Zobrel::Image\n File: Scale.scene, line 4" },
        { "Counts.scene", ImageAnimator("float", "Rotation@Zobrel::Graphic", "0 5 10", "0 0", "1 2 3"),
            "Zobrel.LoadSceneFromFile(Zobrel.Actor:new(), 'Counts.scene')",
            "frames, attributes and values differ in count\n File: Counts.scene, line 7" },
        { "Type.scene", ImageAnimator("float", "Position@Zobrel::Graphic", "0", "0", "1"),
            "Zobrel.LoadSceneFromFile(Zobrel.Actor:new(), 'Type.scene')",
            "Property Position@Zobrel::Graphic cannot be animated by Zobrel::TypedAnimator<float>\n"
            " File: Type.scene, line 4" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Program().WriteGameFile(c.file, c.bytes);
        Program().WriteGameFile("Main.lua", GameThatRuns(true) + c.load + "\n");
        Program().Start();
        EXPECT_THAT(Program().WaitForExit(RUN_TIMEOUT), Optional(1));
        EXPECT_THAT(Program().Output(), HasSubstr(c.message));
        EXPECT_THAT(Program().Output(), HasSubstr(c.file));
        std::filesystem::remove(Program().GamePath(c.file));
    }
}

} // namespace
