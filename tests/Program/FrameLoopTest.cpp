// What a game sees from frame to frame: the statistics overlay, cursors and
// scenes whose timelines destroy them, controls from their first frame, and
// trees that scripts change from inside their callbacks.
#include "ProgramTestFixture.h"
#include "Screenshot.h"
#include "X11Windows.h"
#include "tests/support/Waits.h"

#include <chrono>
#include <functional>
#include <thread>

namespace {

using testing::HasSubstr;
using testing::Optional;
using VandrilTest::milliseconds;
using VandrilTest::ProgramTest;
using VandrilTest::RgbaImage;

// `Listen` sets the game's listener from a table of handlers; closing the
// window always ends the game. The listener lives in a global because the
// application does not own it.
constexpr const char* GamePrelude = R"(
application = Zobrel.Application:GetInstance()
function Listen(handlers)
    handlers.OnClose = function(self) application:Terminate() end
    listener = Zobrel.Lua__ApplicationListener:new_local()
    listener:tolua__set_instance(handlers)
    application:SetListener(listener)
end
)";

// A fixture whose tests call StartGame first, then WaitForGameWindow and WaitForPicture for tests
// that look at the screen; a test that only reads output waits for the exit instead. Every test's
// script runs after GamePrelude, so it can call Listen, and closing the window ends the game with
// status 0.
class FrameLoopTest : public ProgramTest {
protected:
    void StartGame(const std::string& main)
    {
        Program().WriteGameFile("Main.lua", std::string(GamePrelude) + main);
        Program().Start();
    }
    Window WaitForGameWindow()
    {
        // Looks for a window titled "Vandril" for up to 20 s; tests treat 0 as no window found and
        // stop there.
        return VandrilTest::WaitForWindow(Server().Connection(), "Vandril", milliseconds(20'000));
    }
    // Captures the window until `done` accepts a picture; false when none
    // did within the time (the first frames of a sanitized build are slow)
    // or the program ended (its window is gone).
    bool WaitForPicture(Window window, const std::function<bool(const RgbaImage&)>& done)
    {
        // The do-while captures at least once even if the deadline has already passed. Captures
        // are 100 ms apart, so about 300 tries fit in the 30 s.
        const VandrilTest::WaitDeadline deadline(milliseconds(30'000));
        do {
            // Checked before each capture, so a program that has ended is not captured through a
            // window that no longer exists.
            if (!Program().IsRunning())
                return false;
            if (done(VandrilTest::CaptureWindow(Server().Connection(), window)))
                return true;
            std::this_thread::sleep_for(milliseconds(100));
        } while (!deadline.Passed());
        return false;
    }
};

// Five coroutines stay suspended at their yield and are kept by the global table. The three
// wrapped ones finish at once, and collectgarbage runs before the overlay is shown, so only the
// five can be counted.
TEST_F(FrameLoopTest, TheOverlayCountsTheScriptThreadsAlive)
{
    StartGame(R"(
-- Five suspended threads stay alive; the finished ones are collected.
threads = {}
for i = 1, 5 do
    threads[i] = coroutine.create(function() coroutine.yield() end)
    coroutine.resume(threads[i])
end
for i = 1, 3 do coroutine.wrap(function() end)() end
collectgarbage()
application.showStatistics = true
Listen({})
application:Startup()
)");
    const Window window = WaitForGameWindow();
    ASSERT_NE(0u, window);
    // The overlay's second line, "Threads: 5", between the first and the
    // third.
    const std::string reference = VandrilTest::FixturePath("Program/OverlayThreads.png");
    // A 100 x 14 pixel strip starting 17 pixels down at the left edge, which is where the test's
    // comment puts the overlay's second line.
    const auto threadsLine = [](const RgbaImage& shot) { return VandrilTest::Crop(shot, 0, 17, 100, 14); };
    // With the variable set, the test waits 3 s and writes the current strip as the reference. The
    // comparison after it then runs against the picture just written.
    if (std::getenv("VANDRIL_RECORD_SCREENSHOTS")) {
        std::this_thread::sleep_for(milliseconds(3'000));
        VandrilTest::WritePng(
            reference, threadsLine(VandrilTest::CaptureWindow(Server().Connection(), window)));
    }
    const RgbaImage expected = VandrilTest::ReadPng(reference);
    std::string difference;
    // `difference` keeps the last comparison's text, so a failure reports how the final capture
    // differed.
    const bool shown = WaitForPicture(window, [&](const RgbaImage& shot) {
        difference = VandrilTest::CompareWithReference(threadsLine(shot), expected);
        return difference.empty();
    });
    EXPECT_TRUE(shown) << difference;
}

// A magenta mark, drawn by the cursor graphic.
void WriteMark(const std::string& path)
{
    // The pixel list starts empty and each insert appends four bytes, so 64 inserts give the 8 x 8
    // image its 256 bytes.
    RgbaImage mark { 8, 8, {} };
    for (int i = 0; i < 64; ++i)
        mark.pixels.insert(mark.pixels.end(), { 255, 0, 255, 255 });
    VandrilTest::WritePng(path, mark);
}

constexpr VandrilTest::Rgb Magenta { 255, 0, 255 };

int CountMagenta(const RgbaImage& shot)
{
    // Counts magenta over the whole capture, from (0, 0) to the image's full width and height.
    return VandrilTest::CountPixels(shot, 0, 0, shot.width, shot.height, Magenta);
}

// The cursor is a compound graphic that plays from marker 0 and is destroyed by its marker at
// 72000. Its only child is the magenta mark, and it shows only over the 400 x 600 area on the
// left.
TEST_F(FrameLoopTest, ACursorThatDestroysItselfAsItFadesOutLeavesTheGameRunning)
{
    WriteMark(Program().GamePath("Mark.png"));
    StartGame(R"(
Listen({})
application:Startup()
-- The cursor loops for an hour; its fade-out destroys it at once.
local cursor = Zobrel.Graphic:new()
cursor.compound = true
cursor.markers:Create('Loop', 0, Zobrel.MARKER_PLAY)
cursor.markers:Create('FadeOut', 72000, Zobrel.MARKER_DESTROY)
local mark = Zobrel.Image:new()
mark.texturePath = 'Mark.png'
mark.size = Zobrel.Vector2(40, 40)
cursor.actors:Add(mark)
-- The left half of the window shows the cursor.
local area = Zobrel.Graphic:new()
area.size = Zobrel.Vector2(400, 600)
application.rootScene.actors:Add(area)
area:SetCursor(0, cursor)
cursor:delete()
)");
    const Window window = WaitForGameWindow();
    ASSERT_NE(0u, window);
    Display* display = Server().Connection();
    VandrilTest::MovePointer(display, window, 100, 100);
    // At (100, 100) the pointer is inside the area. The threshold of 1000 pixels stays under the
    // 1600 a 40 x 40 mark covers at one unit per pixel, so a cursor that is partly drawn still
    // counts.
    ASSERT_TRUE(WaitForPicture(window, [](const RgbaImage& shot) { return CountMagenta(shot) >= 1000; }));

    // At x 600 the pointer is outside the area, which ends at 400, so the cursor leaves. The wait
    // needs no magenta pixel anywhere in the window.
    VandrilTest::MovePointer(display, window, 600, 300);
    EXPECT_TRUE(WaitForPicture(window, [](const RgbaImage& shot) { return CountMagenta(shot) == 0; }));
    // Frames go on after the cursor is gone.
    std::this_thread::sleep_for(milliseconds(500));
    ASSERT_TRUE(Program().IsRunning());
    VandrilTest::SendDeleteWindow(display, window);
    // The close request reaches the prelude's OnClose, which terminates the game, so a normal end
    // gives status 0.
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
}

// A script object in a cursor that clears the cursors as the cursor
// updates: the copy that runs it lives until its update ends.
TEST_F(FrameLoopTest, ACursorThatClearsTheCursorsAsItUpdatesLeavesTheGameRunning)
{
    // The cursor's child uses the Lua class info, so the cursor's copy gets its children from
    // CreateInstance, whose Update clears the cursor manager on the third update. The game ends
    // through its own Terminate only after the next OnUpdate sees `cleared`, so status 0 and the
    // printed line show that frames went on.
    StartGame(R"(
local updates = 0
local cleared = false
Listen({ OnUpdate = function(self)
    if cleared then
        Print('Cursors cleared')
        application:Terminate()
    end
end })
application:Startup()
local clearing = Zobrel.Lua__ClassInfo:new('Game::Clearing', Zobrel.ClassRegistry:GetInstance():FindClass('Zobrel::Graphic'))
clearing:tolua__set_instance({ CreateInstance = function(self)
    local copy = Zobrel.Lua__Graphic:new()
    copy:tolua__set_instance({ Update = function()
        updates = updates + 1
        -- Past the update that starts the cursor: this one is the manager's.
        if updates == 3 then
            application:CleanupCursorManager()
            cleared = true
        end
    end })
    copy:OverrideClassInfo(clearing)
    return copy
end })
local cursor = Zobrel.Graphic:new()
cursor.compound = true
cursor.markers:Create('Loop', 0, Zobrel.MARKER_PLAY)
cursor.markers:Create('FadeOut', 72000, Zobrel.MARKER_DESTROY)
local bit = Zobrel.Graphic:new()
bit:OverrideClassInfo(clearing)
cursor.actors:Add(bit)
local area = Zobrel.Graphic:new()
area.size = Zobrel.Vector2(2000, 2000)
application.rootScene.actors:Add(area)
area:SetCursor(0, cursor)
cursor:delete()
)");
    const Window window = WaitForGameWindow();
    ASSERT_NE(0u, window);
    // Moving the pointer into the 2000 x 2000 area shows the cursor and starts its updates.
    // Nothing else in the test triggers them.
    VandrilTest::MovePointer(Server().Connection(), window, 100, 100);
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    EXPECT_THAT(Program().Output(), HasSubstr("Cursors cleared"));
}

// The destroy marker at 2 is passed early in play and Kill comes at update 20. Update 40 then adds
// an actor and prints, so the expected line needs the root to still be alive and still take
// children.
TEST_F(FrameLoopTest, TheRootSceneOutlivesADestroyMarkerAndAKill)
{
    StartGame(R"(
local updates = 0
Listen({ OnUpdate = function(self)
    updates = updates + 1
    local root = application.rootScene
    if updates == 20 then
        root:Kill()
    elseif updates == 40 then
        root.actors:Add(Zobrel.Actor:new())
        Print('Root scene alive: ' .. tostring(root:IsAlive()) .. ', ' .. root.totalActors .. ' actors')
        application:Terminate()
    end
end })
application:Startup()
-- Reached after 100 ms of play.
application.rootScene.markers:Create('Gone', 2, Zobrel.MARKER_DESTROY)
application.rootScene:PlayAnimation(0)
)");
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    const std::string output = Program().Output();
    EXPECT_THAT(output, HasSubstr("Root scene alive: true, 2 actors"));
    // Kill leaves the root scene in place and writes this line to the output instead.
    EXPECT_THAT(output, HasSubstr("Actor::Kill(): the root scene is never killed"));
}

// The texts are read in the first OnUpdate and the game ends there, so they must already be in the
// presenters before any later update.
TEST_F(FrameLoopTest, ControlsShowTheirTextFromTheFirstFrame)
{
    StartGame(R"(
application:Startup()
-- Each control's own presenter is its skin.
local button = Zobrel.Button:new()
button.actors:Add(Zobrel.TextPresenter:new())
button.text = 'Play'
local edit = Zobrel.Edit:new()
edit.actors:Add(Zobrel.TextPresenter:new())
edit.text = 'Ann'
application.rootScene.actors:Add(button)
application.rootScene.actors:Add(edit)
-- The first update's texts are what the first frame draws.
local shown = false
Listen({ OnUpdate = function(self)
    if not shown then
        shown = true
        Print('First frame: ' .. button.actors:Get(0).text .. ' ' .. edit.actors:Get(0).text)
        application:Terminate()
    end
end })
)");
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    // The edit's presenter shows "Ann_" where the edit was given "Ann"; the button's presenter
    // shows "Play" unchanged.
    EXPECT_THAT(Program().Output(), HasSubstr("First frame: Play Ann_"));
}

// The games free what they are told to free, where they are: the freed actor
// leaves the tree at once and is deleted after the frame's update.
TEST_F(FrameLoopTest, ScenesAndActorsFreedInsideTheirOwnCallbacksGoCleanly)
{
    // DoFocusedInput runs the click at once, before Listen, so the scene's Remove happens inside
    // its own handler while Startup's script is still running. At frame 5, pcall failing on
    // `scene.name` and `child.name` counts as each object being deleted.
    StartGame(R"(
application:Startup()
local root = application.rootScene
local before = root.totalActors
-- A clicked button's scene takes itself out of the root.
local scene = Zobrel.Lua__Scene:new()
local handler = {}
scene:tolua__set_instance(handler)
local button = Zobrel.Button:new()
button.actors:Add(Zobrel.Actor:new())
scene.actors:Add(button)
root.actors:Add(scene)
function handler:OnButtonClick(clicked)
    root.actors:Remove(scene)
    Print('Clicked, ' .. (root.totalActors - before) .. ' actors added are left')
end
button:DoFocusedInput(Zobrel.InputEvent(Zobrel.INPUT_BUTTON_DOWN, 'VIRTUAL', 0, 'OK'))
-- An actor's update deletes its parent.
local parent = Zobrel.Actor:new()
parent.compound = true
local child = Zobrel.Lua__Actor:new()
child:tolua__set_instance({ Update = function(self, ms)
    parent:delete()
    Print('Parent deleted')
end })
parent.actors:Add(child)
root.actors:Add(parent)
local frames = 0
Listen({ OnUpdate = function(self)
    frames = frames + 1
    if frames == 5 then
        Print('Gone: ' .. tostring(not pcall(function() return scene.name end))
            .. ' ' .. tostring(not pcall(function() return child.name end))
            .. ', ' .. (root.totalActors - before) .. ' added')
        application:Terminate()
    end
end })
)");
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    const std::string output = Program().Output();
    EXPECT_THAT(output, HasSubstr("Clicked, 0 actors added are left"));
    EXPECT_THAT(output, HasSubstr("Parent deleted"));
    EXPECT_THAT(output, HasSubstr("Gone: true true, 0 added"));
}

// Both pcalls must fail without changing the tree: `a` keeps `b` as its child, so after `a` joins
// the root its total stays 2 three frames later.
TEST_F(FrameLoopTest, AnActorPutInsideItselfIsTheScriptsErrorAndTheGamePlaysOn)
{
    StartGame(R"(
application:Startup()
local a, b = Zobrel.Actor:new(), Zobrel.Actor:new()
a.name, b.name = 'a', 'b'
a.compound, b.compound = true, true
a.actors:Add(b)
Print('Add: ' .. select(2, pcall(function() b.actors:Add(a) end)))
Print('Parent: ' .. select(2, pcall(function() a.parent = b end)))
application.rootScene.actors:Add(a)
local frames = 0
Listen({ OnUpdate = function(self)
    frames = frames + 1
    if frames == 3 then
        Print('Played on with ' .. a.totalActors .. ' actors')
        application:Terminate()
    end
end })
)");
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    const std::string output = Program().Output();
    EXPECT_THAT(output, HasSubstr("Add: Main.lua:15: Actor 'a' can't be a child of 'b', which it contains"));
    EXPECT_THAT(output, HasSubstr("Parent: Main.lua:16: Can't set the parent of actor 'a' to 'b'"));
    EXPECT_THAT(output, HasSubstr("Played on with 2 actors"));
}

// A scene drawn into a render target by a script, under pcall, whose child's
// drawing fails: the rest of the frame draws on the screen through the
// screen's projection, frame after frame, and nothing stays held at the end.
TEST_F(FrameLoopTest, ADrawingErrorCaughtInsideATargetSceneLeavesTheScreenAsItWas)
{
    // The root draws its last child first. So the target scene draws, then the script renders the
    // target again with its child raising an error, then the magenta mark is drawn over them.
    WriteMark(Program().GamePath("Mark.png"));
    StartGame(R"(
Listen({})
application:Startup()
local root = application.rootScene
-- Children are drawn last first: the target scene, the script drawing it
-- again with its child failing, then the mark.
local mark = Zobrel.Image:new()
mark.texturePath = 'Mark.png'
mark.position = Zobrel.Vector2(300, 200)
mark.size = Zobrel.Vector2(200, 200)
root.actors:Add(mark)
local drawer = Zobrel.Lua__Graphic:new()
drawer:tolua__set_instance({ RenderInContext = function(self, context)
    failing = true
    local ok, message = pcall(target.Render, target)
    failing = false
    if not told then
        told = true
        Print('Caught: ' .. tostring(message))
    end
end })
root.actors:Add(drawer)
target = Zobrel.Scene:new()
target.size = Zobrel.Vector2(128, 128)
target.renderTarget = Zobrel.RENDER_TARGET_A
local child = Zobrel.Lua__Graphic:new()
child:tolua__set_instance({ RenderInContext = function(self, context)
    if failing then error('drawing broke') end
end })
target.actors:Add(child)
root.actors:Add(target)
)");
    const Window window = WaitForGameWindow();
    ASSERT_NE(0u, window);
    // The whole mark where it stands, and nothing of it anywhere else.
    const bool shown = WaitForPicture(window, [](const RgbaImage& shot) {
        // The 196 x 196 square set 2 pixels inside each edge of the 200 x 200 mark at (300, 200)
        // must be all magenta, and the whole window may hold no more than the mark's 40000 pixels.
        // Magenta drawn elsewhere would mean the failed target render left its projection in
        // place.
        return VandrilTest::CountPixels(shot, 302, 202, 498, 398, Magenta) == 196 * 196
            && CountMagenta(shot) <= 200 * 200;
    });
    EXPECT_TRUE(shown);
    VandrilTest::SendDeleteWindow(Server().Connection(), window);
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    const std::string output = Program().Output();
    EXPECT_THAT(output, HasSubstr("Caught: Main.lua:36: drawing broke"));
    // The absence of this line shows that no texture was still held when the game shut down.
    EXPECT_THAT(output, testing::Not(HasSubstr("TextureManager::Cleanup() failed")));
}

} // namespace
