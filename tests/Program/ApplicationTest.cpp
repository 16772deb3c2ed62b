#include "ProgramTestFixture.h"
#include "Screenshot.h"
#include "X11Windows.h"

#include <X11/extensions/scrnsaver.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

using testing::HasSubstr;
using testing::Optional;
using VandrilTest::milliseconds;
using VandrilTest::ProgramTest;

constexpr const char* CleanupReport = "function Cleanup() Print('Cleanup ran') end\n";

TEST_F(ProgramTest, TerminateFromTheMainScriptEndsAfterCleanup)
{
    Program().WriteGameFile("Main.lua", std::string(CleanupReport) + "Zobrel.Application:GetInstance():Terminate()\n");
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    EXPECT_THAT(Program().Output(), HasSubstr("Cleanup ran"));
}

TEST_F(ProgramTest, ACleanupThatIsNotAFunctionIsFatal)
{
    Program().WriteGameFile("Main.lua", "Cleanup = {}\nZobrel.Application:GetInstance():Terminate()\n");
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(1));
}

// A game that shows the statistics overlay, reports how many updates its
// first second of game time took and ends when its window is closed.
constexpr const char* OverlayGame = R"(
local application = Zobrel.Application:GetInstance()
local updates, elapsed = 0, 0
listener = Zobrel.Lua__ApplicationListener:new_local()
listener:tolua__set_instance({
    OnUpdate = function(self, milliseconds)
        updates = updates + 1
        elapsed = elapsed + milliseconds
        if elapsed >= 1000 and updates > 0 then
            Print('Updates in the first second: ' .. updates)
            updates = -1000000
        end
    end,
    OnClose = function(self)
        application:Terminate()
    end,
})
application:SetListener(listener)
application.showStatistics = true
application:Startup()
)";

TEST_F(ProgramTest, OverlayWindowRunsAtMost100UpdatesASecondAndClosesOnRequest)
{
    Program().WriteGameFile("Main.lua", std::string(CleanupReport) + OverlayGame);
    Program().Start();
    const Window window = VandrilTest::WaitForWindow(Server().Connection(), "Vandril", milliseconds(20'000));
    ASSERT_NE(0u, window);
    ASSERT_TRUE(Program().WaitForOutput("Updates in the first second: "));
    const std::string output = Program().Output();
    // At most the frame rate; how near a machine comes to it is for the
    // benchmarks to say.
    const int updates = std::stoi(output.substr(output.find("first second: ") + 14));
    EXPECT_LE(updates, 101);

    const std::string reference = VandrilTest::FixturePath("Program/Overlay.png");
    const VandrilTest::RgbaImage shot = VandrilTest::CaptureWindow(Server().Connection(), window);
    if (std::getenv("VANDRIL_RECORD_SCREENSHOTS"))
        VandrilTest::WritePng(reference, shot);
    EXPECT_EQ("", VandrilTest::CompareWithReference(shot, VandrilTest::ReadPng(reference)));

    VandrilTest::SendDeleteWindow(Server().Connection(), window);
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    EXPECT_THAT(Program().Output(), HasSubstr("Cleanup ran"));
}

TEST_F(ProgramTest, KeepsTheXScreenSaverOffWhileTheGameRuns)
{
    Program().WriteGameFile("Main.lua", OverlayGame);
    Program().Start();
    ASSERT_NE(0u, VandrilTest::WaitForWindow(Server().Connection(), "Vandril", milliseconds(20'000)));
    Display* display = Server().Connection();
    XSetScreenSaver(display, 1, 0, DontPreferBlanking, AllowExposures);
    XSync(display, False);
    std::this_thread::sleep_for(milliseconds(2'500));
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    ASSERT_TRUE(XScreenSaverQueryInfo(display, DefaultRootWindow(display), info));
    EXPECT_EQ(ScreenSaverOff, info->state);
    XFree(info);
}

// Startup runs once: a second call, also from inside a frame, keeps the
// scenes and managers of the first and loses nothing (the sanitized build
// checks for leaks as the program ends).
TEST_F(ProgramTest, ASecondStartupKeepsTheScenesOfTheFirst)
{
    Program().WriteGameFile("Main.lua", R"(
local application = Zobrel.Application:GetInstance()
application:Startup()
local kept = Zobrel.Graphic:new()
kept.name = "kept"
application.rootScene.actors:Add(kept)
application:Startup()
listener = Zobrel.Lua__ApplicationListener:new_local()
listener:tolua__set_instance({
    OnUpdate = function(self)
        application:Startup()
        Print('Root kept: ' .. tostring(application.rootScene.actors:FindByName('kept') ~= nil))
        application:Terminate()
    end,
})
application:SetListener(listener)
)");
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    EXPECT_THAT(Program().Output(), HasSubstr("Root kept: true"));
}

// A kill leaves the application's skin scene to the application, which
// goes on using it and frees it as the program ends.
TEST_F(ProgramTest, AKilledSkinSceneStaysTheApplications)
{
    Program().WriteGameFile("Main.lua", R"(
local application = Zobrel.Application:GetInstance()
local frames = 0
listener = Zobrel.Lua__ApplicationListener:new_local()
listener:tolua__set_instance({
    OnUpdate = function(self)
        frames = frames + 1
        if frames == 1 then
            application.skin:Kill()
        else
            Print('Skin alive: ' .. tostring(application.skin:IsAlive()))
            application:Terminate()
        end
    end,
})
application:SetListener(listener)
application:Startup()
)");
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    EXPECT_THAT(Program().Output(), HasSubstr("Skin alive: true"));
}

// The start of a game that plays with the skin "Skin.scene".
constexpr const char* SkinGameOpening = R"(
local application = Zobrel.Application:GetInstance()
application:Startup()
application:LoadSkin("Skin.scene")
)";

// A game whose skin, "Skin.scene", has the visuals "A" and "B", and whose
// button, shown on the root scene, wears "A". InSkin(names, onUpdate) puts in
// each named visual an object of a script class, whose copies (a button
// copies its visual) call onUpdate(copy) as they update, and returns that
// class. Then comes `script`, and last the button goes on the root scene.
void WriteSkinGame(VandrilTest::ProgramDriver& program, const std::string& script)
{
    program.WriteGameFile("Skin.scene", R"("Zobrel::Scene" {
	Actors [
		"Zobrel::Visual" {
			Name "A"
			Markers [ "Zobrel::Marker" { Name "Normal" Command 1 } ]
		}
		"Zobrel::Visual" {
			Name "B"
			Markers [ "Zobrel::Marker" { Name "Normal" Command 1 } ]
		}
	]
}
)");
    program.WriteGameFile("Main.lua", std::string(SkinGameOpening) + R"(button = Zobrel.Button:new()
button.visualName = "A"
function InSkin(names, onUpdate)
    local class = Zobrel.Lua__ClassInfo:new("Game::InSkin", Zobrel.ClassRegistry:GetInstance():FindClass("Zobrel::Graphic"))
    class:tolua__set_instance({
        CreateInstance = function(self)
            local copy = Zobrel.Lua__Graphic:new()
            copy:tolua__set_instance({ Update = function() onUpdate(copy) end })
            copy:OverrideClassInfo(class)
            return copy
        end,
    })
    for _, name in ipairs(names) do
        local inSkin = Zobrel.Graphic:new()
        inSkin:OverrideClassInfo(class)
        application.skin.actors:FindByName(name).actors:Add(inSkin)
    end
    return class
end)" + script + R"(
application.rootScene.actors:Add(button)
)");
}

// A button's copy of its skin visual runs the code of the script objects in
// it; one that points the button at another visual drops the copy that runs
// it, which lives on until the button is done with it.
TEST_F(ProgramTest, AButtonsSkinCopySwitchedFromInsideItselfEndsCleanly)
{
    WriteSkinGame(Program(), R"(
local switches = 0
local switcher = InSkin({ "A", "B" }, function()
    switches = switches + 1
    button.visualName = button.visualName == "A" and "B" or "A"
end)
listener = Zobrel.Lua__ApplicationListener:new_local()
listener:tolua__set_instance({
    OnUpdate = function(self)
        if switches >= 4 then
            Print('Skin switches: ' .. switches)
            -- The class goes after the last object of it.
            application.rootScene.actors:Clear()
            application:LoadSkin("Skin.scene")
            switcher:delete()
            application:Terminate()
        end
    end,
})
application:SetListener(listener)
)");
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    EXPECT_THAT(Program().Output(), HasSubstr("Skin switches: "));
}

// A skin visual holding a control that shows the same visual would be
// copied without end: the game ends with a fatal error naming it.
TEST_F(ProgramTest, ASkinHoldingAControlThatShowsItEndsTheGameWithItsName)
{
    Program().WriteGameFile("Skin.scene", R"("Zobrel::Scene" {
	Actors [
		"Zobrel::Visual" {
			Name "A"
			Actors [ "Zobrel::Button" { VisualName "A" } ]
			Markers [ "Zobrel::Marker" { Name "Normal" Command 1 } ]
		}
	]
}
)");
    Program().WriteGameFile("Main.lua", std::string(SkinGameOpening) + R"(local button = Zobrel.Button:new()
button.visualName = "A"
application.rootScene.actors:Add(button)
)");
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(1));
    EXPECT_THAT(Program().Output(), HasSubstr("The skin 'A' holds a control that shows the same skin"));
}

// A skin loaded from inside a callback of its own actor replaces the one
// the engine is walking, which is freed once the walk has left it.
TEST_F(ProgramTest, ASkinReloadedFromInsideItselfEndsCleanly)
{
    Program().WriteGameFile("Skin.scene", R"("Zobrel::Scene" {
	Actors [ "Zobrel::Visual" { Name "A" } ]
}
)");
    Program().WriteGameFile("Main.lua", std::string(SkinGameOpening) + R"(local reloader = Zobrel.Lua__Actor:new()
reloader:tolua__set_instance({ Update = function() application:LoadSkin("Skin.scene") end })
application.skin.actors:Add(reloader)
application.skin:SafeUpdate(10)
Print('Skin actors: ' .. application.skin.actors.count)
application:Terminate()
)");
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    EXPECT_THAT(Program().Output(), HasSubstr("Skin actors: 1"));
}

// A game whose OnClose runs `onClose` with its window open.
std::string GameClosingWith(const std::string& onClose)
{
    return std::string(CleanupReport) + R"(
local application = Zobrel.Application:GetInstance()
listener = Zobrel.Lua__ApplicationListener:new_local()
listener:tolua__set_instance({
    OnClose = function(self)
        )"
        + onClose + R"(
    end,
})
application:SetListener(listener)
application:Startup()
)";
}

TEST_F(ProgramTest, AQuitSignalClosesTheGameAsItsWindowWouldAndEndsCleanly)
{
    Program().WriteGameFile("Main.lua",
        GameClosingWith("Zobrel.SaveStringToFile('Saved.txt', 'saved on close')\n"
                        "application:Terminate()"));
    for (int signal : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(strsignal(signal));
        std::filesystem::remove(Program().GamePath("Saved.txt"));
        Program().Start();
        ASSERT_TRUE(Program().WaitForOutput("Lua script finished."));
        Program().SendSignal(signal);
        EXPECT_THAT(Program().WaitForExit(), Optional(0));
        EXPECT_EQ("saved on close", VandrilTest::ReadWholeFile(Program().GamePath("Saved.txt")));
        EXPECT_THAT(Program().Output(), HasSubstr("Cleanup ran"));
    }
}

// The README's way to give a run a time limit, from a session of its own:
// the game gets one signal, closes and saves. timeout's limit runs out when
// its alarm rings, so the test rings it once the game runs, however long the
// start took.
TEST_F(ProgramTest, ATimeLimitThatSignalsTheProgramOnceClosesTheGame)
{
    Program().WriteGameFile("Main.lua",
        GameClosingWith("Zobrel.SaveStringToFile('Saved.txt', 'saved on close')\n"
                        "application:Terminate()"));
    Program().Start({ "timeout", "--foreground", "1h", VandrilTest::ProgramDriver::DefaultProgram() },
        "/usr/bin/setsid");
    ASSERT_TRUE(Program().WaitForOutput("Lua script finished."));
    Program().SendSignal(SIGALRM);
    // timeout's own status for a command it had to end
    EXPECT_THAT(Program().WaitForExit(), Optional(124));
    EXPECT_EQ("saved on close", VandrilTest::ReadWholeFile(Program().GamePath("Saved.txt")));
    EXPECT_THAT(Program().Output(), HasSubstr("Cleanup ran"));
}

// nohup, or a shell's background job, starts the program with a quit signal
// ignored: that one leaves the game playing, also while its OnClose runs;
// the others still close it.
TEST_F(ProgramTest, AQuitSignalIgnoredAtTheStartStaysIgnored)
{
    // OnClose runs until the test lets it finish.
    Program().WriteGameFile("Main.lua",
        GameClosingWith("Print('closing')\n"
                        "while not Zobrel.FileSystem:GetInstance():PathExists('Finish.txt') do end\n"
                        "Print('closed')\n"
                        "application:Terminate()"));
    const int signals[] = { SIGHUP, SIGINT, SIGTERM };
    for (std::size_t i = 0; i < std::size(signals); ++i) {
        const int ignored = signals[i];
        const int closing = signals[(i + 1) % std::size(signals)];
        SCOPED_TRACE(std::string(sigabbrev_np(ignored)) + " ignored");
        std::filesystem::remove(Program().GamePath("Finish.txt"));
        Program().SetIgnoredSignals({ ignored });
        Program().Start();
        ASSERT_TRUE(Program().WaitForOutput("Lua script finished."));
        Program().SendSignal(ignored);
        // One that was acted on would close the game well within this time;
        // a slow machine can only make the test pass wrongly, never fail.
        std::this_thread::sleep_for(milliseconds(1'000));
        EXPECT_TRUE(Program().IsRunning());
        Program().SendSignal(closing);
        ASSERT_TRUE(Program().WaitForOutput("closing"));
        Program().SendSignal(ignored);
        std::this_thread::sleep_for(milliseconds(500));
        Program().WriteGameFile("Finish.txt", "");
        EXPECT_THAT(Program().WaitForExit(), Optional(0));
        EXPECT_THAT(Program().Output(), HasSubstr("closed"));
    }
}

TEST_F(ProgramTest, AQuitSignalEndsAGameThatStaysOpenOnCloseAndASecondOneEndsAHungGameAtOnce)
{
    Program().WriteGameFile("Main.lua", GameClosingWith("Print('closing')"));
    Program().Start();
    ASSERT_TRUE(Program().WaitForOutput("Lua script finished."));
    Program().SendSignal(SIGTERM);
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    EXPECT_THAT(Program().Output(), HasSubstr("closing"));

    Program().WriteGameFile("Main.lua", GameClosingWith("Print('hanging') while true do end"));
    Program().Start();
    ASSERT_TRUE(Program().WaitForOutput("Lua script finished."));
    Program().SendSignal(SIGTERM);
    ASSERT_TRUE(Program().WaitForOutput("hanging"));
    Program().SendSignal(SIGTERM);
    EXPECT_EQ(std::nullopt, Program().WaitForExit());
    EXPECT_THAT(Program().EndingSignal(), Optional(SIGTERM));
}

// The copy the engine makes of a control's skin is its own: a script inside
// it that deletes the copy gets a script error, and the engine frees the
// copy once, when it drops it.
TEST_F(ProgramTest, ASkinCopyIsTheEnginesToDelete)
{
    WriteSkinGame(Program(), R"(
local refusals = {}
InSkin({ "A" }, function(copy)
    local ok, message = pcall(function() copy.parent:delete() end)
    if not ok then refusals[#refusals + 1] = message end
end)
local updates = 0
listener = Zobrel.Lua__ApplicationListener:new_local()
listener:tolua__set_instance({
    OnUpdate = function(self)
        updates = updates + 1
        if updates == 5 then
            Print('Refused: ' .. #refusals .. ' ' .. tostring(refusals[1]))
            application.rootScene.actors:Clear()
            application:Terminate()
        end
    end,
})
application:SetListener(listener)
)");
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    EXPECT_THAT(Program().Output(), testing::ContainsRegex("Refused: [1-9][0-9]* .*the engine owns this"));
}

} // namespace
