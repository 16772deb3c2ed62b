#include "ProgramTestFixture.h"

#include <filesystem>

namespace {

using testing::HasSubstr;
using testing::Optional;
using VandrilTest::ProgramTest;

// A sanitized program on a loaded machine may take a while to start and end.
constexpr std::chrono::milliseconds RUN_TIMEOUT { 90'000 };

// Starts the game, runs `load` and ends after ten frames, so that what is
// loaded on first use (textures) is loaded too.
std::string GameThatLoads(const std::string& load)
{
    return R"(
local application = Zobrel.Application:GetInstance()
local frames = 0
listener = Zobrel.Lua__ApplicationListener:new_local()
listener:tolua__set_instance({
    OnUpdate = function(self)
        frames = frames + 1
        if frames == 10 then application:Terminate() end
    end,
})
application:SetListener(listener)
application:Startup()
local scene = application.rootScene
)" + load
        + "\n";
}

struct EmptyFile {
    const char* file;
    const char* load;
    int exitCode;
    const char* message;
};

// Every loader meets an empty file with the message of its own kind of
// damage: fatal where a damaged file of that kind is, a debug line where
// the game goes on without it.
TEST_F(ProgramTest, AnEmptyFileGivesEachLoadersOwnMessage)
{
    const EmptyFile cases[] = {
        { "Empty.pod", "Zobrel.ModelView:new().modelPath = 'Empty.pod'", 0,
            "Model Empty.pod not loaded: damaged block structure" },
        { "Empty.png", "local i = Zobrel.Image:new(); i.texturePath = 'Empty.png'; scene.actors:Add(i)", 1,
            "Invalid PNG header" },
        { "Empty.dds", "local i = Zobrel.Image:new(); i.texturePath = 'Empty.dds'; scene.actors:Add(i)", 1,
            "Invalid DDS header" },
        { "Empty.pvr", "local i = Zobrel.Image:new(); i.texturePath = 'Empty.pvr'; scene.actors:Add(i)", 1,
            "Invalid PVR header" },
        { "Fonts/Empty.fnt", "Zobrel.CalcStringRenderSize('Empty', 'text', 1)", 1,
            "Syntax error on line -1.\n Error: Illegal symbol found near quoted string\n Line was: \n File: Fonts/Empty.fnt" },
        { "Empty.wav", "Zobrel.SoundSystem.GetInstance():CreateSuspendedSound(0, 'Empty.wav')", 0,
            "Error: Failed to create sound \"Empty.wav\": Unsupported file or audio format." },
        { "Empty.ogg", "Zobrel.SoundSystem.GetInstance():CreateSuspendedMusic(0, 'Empty.ogg')", 0,
            "Error: Failed to create sound \"Empty.ogg\": Unsupported file or audio format." },
        { "Empty.scene", "Zobrel.LoadSceneFromFile(Zobrel.Actor:new(), 'Empty.scene')", 1,
            "Syntax error on line -1.\n Error: Illegal symbol found near quoted string\n Line was: \n File: Empty.scene" },
        { "Empty.ogv", "local m = Zobrel.Movie:new(); m.file = 'Empty.ogv'; m:GetDefaultSize()", 0,
            "Movie has no Theora video: Empty.ogv" },
        { "Contents.dat", "", 1, "Unable to read packed bundle header: " },
        { "Patch.dat", "", 1, "Unable to read packed bundle header: " },
    };
    for (const EmptyFile& c : cases) {
        SCOPED_TRACE(c.file);
        Program().WriteGameFile(c.file, "");
        Program().WriteGameFile("Main.lua", GameThatLoads(c.load));
        Program().Start();
        EXPECT_THAT(Program().WaitForExit(RUN_TIMEOUT), Optional(c.exitCode));
        EXPECT_THAT(Program().Output(), HasSubstr(c.message));
        std::filesystem::remove(Program().GamePath(c.file));
    }
}

} // namespace
