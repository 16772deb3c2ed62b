#include "CrashReportFiles.h"
#include "PlayingGame.h"
#include "ProgramTestFixture.h"

#include "PackedBundleFiles.h"
#include "tests/Common/Video/TestMovie.h"

#include <cstdint>
#include <filesystem>
#include <map>

namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Optional;
using VandrilTest::PlayingGame;
using VandrilTest::ProgramTest;
using VandrilTest::WritePackedBundle;

struct ScriptFailure {
    const char* script;
    const char* message;
};

TEST_F(ProgramTest, AMainScriptThatFailsToLoadOrRunIsFatal)
{
    for (const ScriptFailure& failure : {
             ScriptFailure { "local = 1", "Failed to load script: Main.lua:1:" },
             ScriptFailure { "Print('started')\nerror('stopped here')", "Failed to run script: Main.lua:2: stopped here" },
             ScriptFailure { "error({})", "Failed to run script: a table value" },
             ScriptFailure { "error()", "Failed to run script: a nil value" },
             // A long text keeps its end, on stderr and in the report.
             ScriptFailure { "error(string.rep('x', 2000) .. ' end of the text')", "xxxx end of the text" },
         }) {
        Program().WriteGameFile("Main.lua", failure.script);
        Program().Start();
        EXPECT_THAT(Program().WaitForExit(), Optional(1)) << failure.script;
        EXPECT_THAT(Program().Output(), HasSubstr(failure.message));
        const std::string report = VandrilTest::CrashReportPath(Program().Output());
        EXPECT_THAT(VandrilTest::ReadZipArchive(report)["Description.txt"], HasSubstr(failure.message)) << report;
    }
}

std::string PrintingModule(const std::string& text)
{
    return "Print('" + text + "')\n";
}

TEST_F(ProgramTest, LooseFilesWinOverThePatchWhichWinsOverTheContents)
{
    Program().WriteGameFile("Main.lua", "require 'Contents'\nrequire 'Patched'\nrequire 'Loose'\n");
    WritePackedBundle(Program().GamePath("Contents.dat"), {
                                                              { "Contents.lua", PrintingModule("Contents from contents") },
                                                              { "Patched.lua", PrintingModule("Patched from contents") },
                                                              { "Loose.lua", PrintingModule("Loose from contents") },
                                                          });
    WritePackedBundle(Program().GamePath("Patch.dat"), {
                                                           { "Patched.lua", PrintingModule("Patched from patch") },
                                                           { "Loose.lua", PrintingModule("Loose from patch") },
                                                       });
    Program().WriteGameFile("Loose.lua", PrintingModule("Loose from folder"));

    Program().Start();
    ASSERT_TRUE(Program().WaitForOutput("Lua script finished."));
    const std::string output = Program().Output();
    EXPECT_THAT(output, HasSubstr("Contents from contents"));
    EXPECT_THAT(output, HasSubstr("Patched from patch"));
    EXPECT_THAT(output, HasSubstr("Loose from folder"));
    EXPECT_THAT(output, testing::Not(HasSubstr("Loose from patch")));
}

// The directory of a bundle holding one file lies after the header and the
// file's bytes: the entry count, one 24-byte entry whose name offset is its
// last field, the name table's size and the table.
struct BundleDamage {
    const char* what;
    std::string (*apply)(std::string bytes, std::size_t directory);
};

std::string LittleEndianWord(std::uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

TEST_F(ProgramTest, ADamagedContentsOrPatchBundleIsFatalAndNamesTheBundle)
{
    const std::string mainScript = "Zobrel.Application:GetInstance():Terminate()\n";
    const BundleDamage damages[] = {
        { "cut short", [](std::string bytes, std::size_t) { return bytes.substr(0, bytes.size() - 3); } },
        { "name outside the name table",
            [](std::string bytes, std::size_t directory) {
                return bytes.replace(directory + 4 + 20, 4, LittleEndianWord(4096));
            } },
        { "entry count 0x7fffffff",
            [](std::string bytes, std::size_t directory) {
                return bytes.replace(directory, 4, LittleEndianWord(0x7FFFFFFF));
            } },
    };
    for (const char* bundle : { "Contents.dat", "Patch.dat" }) {
        for (const BundleDamage& damage : damages) {
            SCOPED_TRACE(std::string(bundle) + ", " + damage.what);
            const std::string path = Program().GamePath(bundle);
            WritePackedBundle(path, { { "Main.lua", mainScript } });
            const std::string bytes = VandrilTest::ReadWholeFile(path);
            // The header's directory offset (64 bits at 8; the bundle is small).
            const std::size_t directory = std::uint8_t(bytes[8]) | std::uint8_t(bytes[9]) << 8;
            Program().WriteGameFile(bundle, damage.apply(bytes, directory));
            // A loose script, so that a bundle skipped in silence would let
            // the game run.
            Program().WriteGameFile("Main.lua", mainScript);

            Program().Start();
            EXPECT_THAT(Program().WaitForExit(), Optional(1));
            EXPECT_THAT(Program().Output(), HasSubstr("Packed bundle is corrupted: " + path));
            std::filesystem::remove(path);
        }
    }
}

// The usual module idiom, from a library folder a script puts in front of
// the search path, inside the game's packed bundle.
TEST_F(ProgramTest, ModulesInAPackedBundleSeeTheGlobalsThroughPackageSeeall)
{
    Program().WriteGameFile("Main.lua", R"(
package.path = 'lib/?.lua;' .. package.path
local geometry = require 'geometry'
Print('area ' .. geometry.Area(3, 4) .. ', loaded ' .. tostring(package.loaded.geometry == geometry))
Zobrel.Application:GetInstance():Terminate()
)");
    WritePackedBundle(Program().GamePath("Contents.dat"),
        { { "lib/geometry.lua", "module(..., package.seeall)\n"
                                "function Area(w, h)\n"
                                "    return math.floor(w * h)\n"
                                "end\n" } });
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    EXPECT_THAT(Program().Output(), HasSubstr("area 12, loaded true"));
}

// A vertex kept past its fixture, and definitions Box2D would abort on: the
// game gets script errors it can catch and runs on.
TEST_F(ProgramTest, PhysicsValuesPastTheirShapeAndUnknownDefinitionsAreCatchableErrors)
{
    Program().WriteGameFile("Main.lua", R"(
local V = Zobrel.Vector2
local world = b2World(V(0, -10), true)
local def = b2BodyDef()
def.type = b2_dynamicBody
local body = world:CreateBody(def)
local shape = b2PolygonShape()
shape:SetAsBox(1, 1)
local fixture = body:CreateFixture(shape, 1)
local vertex = fixture:GetShape().m_vertices[0]
body:DestroyFixture(fixture)
body:CreateFixture(shape, 1)
Print('vertex: ' .. select(2, pcall(function() vertex.x = 99 end)))
def.type = 5
Print('body: ' .. select(2, pcall(function() world:CreateBody(def) end)))
world:Step(1 / 60, 8, 3)
Print('first vertex ' .. body:GetFixtureList():GetShape().m_vertices[0].x)
Zobrel.Application:GetInstance():Terminate()
)");
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    EXPECT_THAT(Program().Output(), HasSubstr("vertex: Main.lua:13: Attempt to access destroyed b2PolygonShape"));
    EXPECT_THAT(Program().Output(), HasSubstr("body: Main.lua:15: b2BodyDef with the unknown body type 5"));
    EXPECT_THAT(Program().Output(), HasSubstr("first vertex -1"));
}

// A fixture definition keeps the circle the game made for it through a
// collection; a fixture's shape it holds is refused once that fixture is gone.
TEST_F(ProgramTest, AFixtureDefinitionKeepsItsShapeUntilTheShapesFixtureGoes)
{
    Program().WriteGameFile("Main.lua", R"(
local V = Zobrel.Vector2
local fixtureDef = b2FixtureDef()
fixtureDef.shape = b2CircleShape()
collectgarbage()
local world = b2World(V(0, 10), true)
local def = b2BodyDef(); def.type = b2_dynamicBody
local body = world:CreateBody(def)
local fixture = body:CreateFixture(fixtureDef)
Print('circle ' .. fixture:GetType() .. ' ' .. tolua.type(fixtureDef.shape))
fixtureDef.shape = fixture:GetShape()
body:DestroyFixture(fixture)
Print('gone: ' .. select(2, pcall(function() body:CreateFixture(fixtureDef) end)))
Zobrel.Application:GetInstance():Terminate()
)");
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(VandrilTest::milliseconds(60'000)), Optional(0));
    EXPECT_THAT(Program().Output(), HasSubstr("circle 0 b2CircleShape"));
    EXPECT_THAT(Program().Output(), HasSubstr("gone: Main.lua:13: Attempt to access destroyed b2Shape"));
}

// What a game names but does not have, and a change to a locked physics
// world, are told to its author: the debug output names the missing files,
// and the change is a script error saying to make it after the step.
TEST_F(ProgramTest, MissingFilesAreNamedAndAChangeToALockedWorldIsAScriptError)
{
    Program().WriteGameFile("Show.scene", R"("Zobrel::Scene" {
	Name "Show"
	Actors [
		"Zobrel::Audio" {
			Name "Music"
			File "NoSuchMusic.wav"
			Animators [
				"Zobrel::TypedAnimator<Zobrel::Audio::Action>" {
					Property "Action@Zobrel::Audio"
					Frames [ 0 ]
					Attributes [ 0 ]
					Keys [ 0 ]
				}
			]
		}
		"Zobrel::Image" {
			Name "Picture"
			Size [ 64.00000 64.00000 ]
			TexturePath "Pictures/NoSuchPicture.png"
		}
	]
}
)");
    Program().WriteGameFile("Main.lua", R"(
local application = Zobrel.Application:GetInstance()
-- The sound starts, and the pictures load, in the first frames.
local frames = 0
game = { OnUpdate = function()
    frames = frames + 1
    -- The Play key acts once the scene is presented, after its first update.
    if frames == 1 then show:PlayAnimation(0) end
    if frames == 10 then application:Terminate() end
end }
listener = Zobrel.Lua__ApplicationListener:new_local()
listener:tolua__set_instance(game)
application:SetListener(listener)
application:Startup()
show = Zobrel.Scene:new()
Zobrel.LoadSceneFromFile(show, "Show.scene")
application.rootScene.actors:Add(show)
local picture = Zobrel.Image:new()
picture.texturePath = "NoSuchImage.png"
application.rootScene.actors:Add(picture)

local V = Zobrel.Vector2
world = b2World(V(0, 10), true)
local ground = world:CreateBody(b2BodyDef())
local floor = b2PolygonShape()
floor:SetAsBox(10, 1)
ground:CreateFixture(floor, 0)
local definition = b2BodyDef()
definition.type = b2_dynamicBody
brick = world:CreateBody(definition)
brick:CreateFixture(b2CircleShape(), 1)
contacts = Lua__b2ContactListener()
contacts:tolua__set_instance({ BeginContact = function() world:DestroyBody(brick) end })
world:SetContactListener(contacts)
local ok, message = pcall(function()
    for step = 1, 120 do world:Step(1 / 60, 8, 3) end
end)
Print('step: ' .. tostring(message) .. ' bodies: ' .. world:GetBodyCount())
world:SetContactListener(nil)
world:DestroyBody(brick)
Print('after the step: ' .. world:GetBodyCount())
)");
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(VandrilTest::milliseconds(60'000)), Optional(0));
    const std::string output = Program().Output();
    EXPECT_THAT(output, HasSubstr("\"NoSuchMusic.wav\": File not found")) << output;
    // Once each, though resources load every frame.
    const std::string missingImage = "Error: Texture file not found: \"NoSuchImage.png\" (no nosuchimage.dds, .pvr or .png)";
    ASSERT_THAT(output, HasSubstr(missingImage)) << output;
    EXPECT_EQ(output.find(missingImage), output.rfind(missingImage));
    EXPECT_THAT(output, HasSubstr("Error: Texture file not found: \"Pictures/NoSuchPicture.png\"")) << output;
    EXPECT_THAT(output,
        HasSubstr("step: Main.lua:33: b2World:DestroyBody while the world is locked by a Box2D callback: destroy bodies and change "
                  "the world after Step returns bodies: 2"));
    EXPECT_THAT(output, HasSubstr("after the step: 1"));
}

// A value seen as a class it cannot have is nil, and a moved actor's script
// that empties the collection it left finds it whole; the game plays on.
// A grey PNG is a picture kind the engine does not load: the fatal message
// names the colour type and the file, which is matched without regard to case.
TEST_F(ProgramTest, AGreyPictureIsFatalAndNamesItsFile)
{
    Program().WriteGameFile("Grey.png", VandrilTest::ReadWholeFile(VandrilTest::FixturePath("images/grey.png")));
    Program().WriteGameFile("Main.lua", R"(
local application = Zobrel.Application:GetInstance()
listener = Zobrel.Lua__ApplicationListener:new_local()
listener:tolua__set_instance({ OnClose = function() application:Terminate() end })
application:SetListener(listener)
application:Startup()
local picture = Zobrel.Image:new()
picture.texturePath = "Grey.png"
application.rootScene.actors:Add(picture)
)");
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(VandrilTest::milliseconds(60'000)), Optional(1));
    EXPECT_THAT(Program().Output(), ContainsRegex("Unsupported PNG color type 0 \\(grey\\): [Gg]rey\\.png"));
}

TEST_F(ProgramTest, CastsAndMovesAScriptGetsWrongLeaveTheGamePlaying)
{
    Program().WriteGameFile("Main.lua", PlayingGame(R"(
Play(function(updates)
    if updates == 5 then
        Print('Still playing with ' .. application.rootScene.totalActors .. ' actors')
        application:Terminate()
    end
end)
Print('cast: ' .. tostring(tolua.cast(Zobrel.Vector2(1, 2), 'Zobrel::Matrix32')))
local parent = Zobrel.Actor:new()
parent.compound = true
application.rootScene.actors:Add(parent)
child = Zobrel.Lua__Actor:new()
parent.actors:Add(child)
parent.actors:Add(Zobrel.Actor:new())
child:tolua__set_instance({ OnBasePathChanged = function() parent.actors:Clear() end })
parent.actors:Extract(child)
Print('left: ' .. parent.actors.count .. ', child free: ' .. tostring(child.parent == nil))
child:delete()
)"));
    Program().Start();
    // A sanitized build under load starts slowly.
    EXPECT_THAT(Program().WaitForExit(VandrilTest::milliseconds(60'000)), Optional(0));
    const std::string output = Program().Output();
    EXPECT_THAT(output, HasSubstr("cast: nil"));
    EXPECT_THAT(output, HasSubstr("left: 0, child free: true"));
    EXPECT_THAT(output, HasSubstr("Still playing with"));
}

// A drawing callback's context is the frame's own: a cast of it that the game
// keeps is a script error in a later frame, and the game plays on.
TEST_F(ProgramTest, ACastOfADrawingContextKeptPastItsFrameIsACatchableError)
{
    Program().WriteGameFile("Main.lua", PlayingGame(R"(
Play(function(updates)
    if kept and not told then
        told = true
        Print('kept: ' .. select(2, pcall(function() kept.blendMode = 1 end)))
    elseif told then
        Print('Still playing')
        application:Terminate()
    end
end)
local graphic = Zobrel.Lua__Graphic:new()
graphic:tolua__set_instance({ RenderInContext = function(self, context)
    kept = kept or tolua.cast(context, 'Zobrel::RenderContext')
end })
application.rootScene.actors:Add(graphic)
)"));
    Program().Start();
    // A sanitized build under load starts slowly.
    EXPECT_THAT(Program().WaitForExit(VandrilTest::milliseconds(60'000)), Optional(0));
    const std::string output = Program().Output();
    EXPECT_THAT(output, HasSubstr("kept: Main.lua:5:"));
    EXPECT_THAT(output, HasSubstr("Still playing"));
}

// A scripted sequence in a coroutine whose actor callback fails hears of it
// from its resume, in the main chunk and in a frame, and the game goes on;
// so does one whose pcall the engine refuses what a script class made.
TEST_F(ProgramTest, ACallbackErrorInACoroutineGoesToItsResume)
{
    Program().WriteGameFile("Main.lua", PlayingGame(R"(
failing = Zobrel.Lua__Actor:new()
failing:tolua__set_instance({ Update = function() error('sequence broke') end })
local function step() failing:Update(0) end
Play(function(updates)
    if updates == 2 then
        Print('frame: ' .. table.concat({ tostring(coroutine.resume(coroutine.create(step))) }, ' ')
            .. ' ' .. select(2, coroutine.resume(coroutine.create(step))))
    elseif updates == 4 then
        Print('Still playing')
        application:Terminate()
    end
end)
local ok, message = coroutine.resume(coroutine.create(step))
Print('main: ' .. tostring(ok) .. ' ' .. message)
local registry = Zobrel.ClassRegistry:GetInstance()
owning, held = Zobrel.ObjectCollection(), Zobrel.Object:new()
owning:Add(held)
local made = Zobrel.Lua__ClassInfo:new('Game::Made', registry:FindClass('Zobrel::Object'))
made:tolua__set_instance({ CreateInstance = function() return held end })
local _, created, refusal = coroutine.resume(coroutine.create(function()
    return pcall(registry.CreateObject, registry, 'Game::Made')
end))
Print('refused: ' .. tostring(created) .. ' ' .. tostring(refusal))
)"));
    Program().Start();
    // A sanitized build under load starts slowly.
    EXPECT_THAT(Program().WaitForExit(VandrilTest::milliseconds(60'000)), Optional(0));
    const std::string output = Program().Output();
    EXPECT_THAT(output, HasSubstr("main: false Main.lua:3: sequence broke"));
    EXPECT_THAT(output, HasSubstr("frame: false Main.lua:3: sequence broke"));
    EXPECT_THAT(output, HasSubstr("refused: false CreateInstance of 'Game::Made' must return a new object that nobody "
                                  "owns; Zobrel::Object"));
    EXPECT_THAT(output, HasSubstr("Still playing"));
}

// The root and skin scenes are the application's: a script can neither
// delete them, hand them to Lua's collector or to another owner, nor call a
// collector on them (also through a table standing for one), and the game
// goes on drawing them.
TEST_F(ProgramTest, TheRootSceneCannotBeDestroyedByAScript)
{
    Program().WriteGameFile("Main.lua", PlayingGame(R"(
Play(function(updates)
    if updates == 5 then
        Print('Still drawing ' .. application.rootScene.className)
        application:Terminate()
    end
end)
local root = application.rootScene
local ok, message = pcall(function() root:delete() end)
Print('delete: ' .. tostring(ok) .. ', ' .. tostring(message))
ok, message = pcall(tolua.takeownership, root)
Print('takeownership: ' .. tostring(ok) .. ', ' .. tostring(message))
local holder = Zobrel.Actor:new()
holder.compound = true
for _, scene in ipairs({ root, application.skin }) do
    ok, message = pcall(function() holder.actors:Add(scene) end)
    Print('add: ' .. tostring(ok) .. ', ' .. tostring(message))
end
ok, message = pcall(function() holder:AdoptChildren({ ['.c_instance'] = Zobrel.Vector2(1, 2) }) end)
Print('adopt: ' .. tostring(ok) .. ', ' .. tostring(message))
holder:delete()
ok, message = pcall(Zobrel.Text['.collector'], root)
Print('collector: ' .. tostring(ok) .. ', ' .. tostring(message))
ok, message = pcall(Zobrel.Scene['.collector'], { ['.c_instance'] = root })
Print('collector of a table: ' .. tostring(ok) .. ', ' .. tostring(message))
root = nil
collectgarbage('collect')
)"));
    Program().Start();
    // A sanitized build under load starts slowly.
    EXPECT_THAT(Program().WaitForExit(VandrilTest::milliseconds(60'000)), Optional(0));
    const std::string output = Program().Output();
    EXPECT_THAT(output, HasSubstr("delete: false, Main.lua:9: delete: the engine owns this Zobrel::Scene"));
    EXPECT_THAT(output, HasSubstr("takeownership: false, takeownership: the engine owns this Zobrel::Scene"));
    EXPECT_THAT(output, ContainsRegex("add: false, Main.lua:16: Add: Zobrel::Scene \\(object [0-9]+\\) already has an "
                                      "owner: the application's root scene"));
    EXPECT_THAT(output, HasSubstr("already has an owner: the application's skin scene"));
    EXPECT_THAT(output, HasSubstr("collector: true, nil"));
    EXPECT_THAT(output, HasSubstr("collector of a table: true, nil"));
    // A table stands only for the value it holds, checked as that value.
    EXPECT_THAT(output, HasSubstr("adopt: false, Main.lua:19: bad argument #2 to 'AdoptChildren' (Zobrel::Actor "
                                  "expected, got userdata)"));
    EXPECT_THAT(output, HasSubstr("Still drawing Zobrel::Scene"));
}

// The installed listener is the application's: a script cannot delete it.
// Taken out, it may delete itself in its own OnUpdate, even while the look-up
// of that method runs, and the game goes on with the listener installed in
// its place, which then ends it.
TEST_F(ProgramTest, AListenerDeletingItselfInItsUpdateLeavesTheGamePlaying)
{
    Program().WriteGameFile("Main.lua", R"(
application = Zobrel.Application:GetInstance()
local updates = 0
local first, second
first = Zobrel.Lua__ApplicationListener:new()
first:tolua__set_instance(setmetatable({}, { __index = function(_, name)
    if name == 'OnUpdate' and first then
        local ok, message = pcall(function() first:delete() end)
        Print('delete while installed: ' .. tostring(message))
        application:SetListener(second)
        first:delete()
        first = nil
        Print('the first deleted itself in ' .. name)
    end
    return function() end
end }))
second = Zobrel.Lua__ApplicationListener:new()
second:tolua__set_instance({
    OnUpdate = function(self)
        updates = updates + 1
        if updates == 3 then
            application:SetListener(nil)
            second:delete()
            Print('the second deleted itself')
            application:Terminate()
        end
    end,
    OnClose = function(self) application:Terminate() end,
})
application:SetListener(first)
application:Startup()
)");
    Program().Start();
    // A sanitized build under load starts slowly.
    EXPECT_THAT(Program().WaitForExit(VandrilTest::milliseconds(60'000)), Optional(0));
    const std::string output = Program().Output();
    EXPECT_THAT(output,
        HasSubstr("delete while installed: Main.lua:8: delete: the engine owns this Zobrel::Lua__ApplicationListener: "
                  "the application's listener"));
    EXPECT_THAT(output, HasSubstr("the first deleted itself in OnUpdate"));
    EXPECT_THAT(output, HasSubstr("the second deleted itself"));
}

// A key the keyboard does not have fails where the script binds it, by
// name, rather than in the next frame without a word.
TEST_F(ProgramTest, BindingAVirtualComponentToAMissingKeyIsFatalAndNamesTheKey)
{
    Program().WriteGameFile("Main.lua", R"(
local application = Zobrel.Application:GetInstance()
application:Startup()
Zobrel.VirtualInputDevice:Get(0):Bind('NEXT', 'KEYBOARD', 'DOWN')
Print('went on after binding')
)");
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(1));
    const std::string output = Program().Output();
    EXPECT_THAT(output,
        HasSubstr(
            "Zobrel::VirtualInputDevice.Bind(): device \"KEYBOARD\" has no button \"DOWN\" for \"NEXT\""));
    EXPECT_THAT(output, testing::Not(HasSubstr("went on after binding")));
}

// Sizes a script gives beyond what the engine takes end in time: a climb of
// 100,000 "..", a pre-warm of 1e30 seconds (ten minutes are simulated), and
// a mesh of 100,000 x 100,000 cells, which is fatal and named.
TEST_F(ProgramTest, HugeSizesFromAScriptEndInTimeOrInANamedFatalError)
{
    Program().WriteGameFile("Main.lua", R"(
local application = Zobrel.Application:GetInstance()
application:Startup()
Print('climbed ' .. #Zobrel.GetNormalizedPath(string.rep('../', 100000) .. 'a'))
local emitter = Zobrel.ParticleEmitter:new()
emitter.timeShift = 1e30
application.rootScene.actors:Add(emitter)
emitter:Update(16)
Print('pre-warmed')
local mesh = Zobrel.DistortionMesh:new()
mesh.numRows = 100000
mesh.numCols = 100000
mesh:RestoreConsistency()
Print('went on after the mesh')
)");
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(1));
    const std::string output = Program().Output();
    EXPECT_THAT(output, HasSubstr("climbed 300001"));
    EXPECT_THAT(output, HasSubstr("pre-warmed"));
    EXPECT_THAT(output,
        HasSubstr("A distortion mesh of 100000 x 100000 cells has more than the 1048576 points a mesh may have"));
    EXPECT_THAT(output, testing::Not(HasSubstr("went on after the mesh")));
}

// An actor's Update moves the actor out of its parent and deletes the parent
// (and, later, another one's parent after AdoptChildren took it away) while
// the frame's walk is still in that parent; the game plays on.
TEST_F(ProgramTest, AnUpdateDeletingTheParentItLeftLeavesTheGamePlaying)
{
    Program().WriteGameFile("Main.lua", PlayingGame(R"(
Play(function(updates)
    if updates == 8 then
        Print('Still playing with ' .. application.rootScene.totalActors .. ' actors')
        application:Terminate()
    end
end)
scene = application.rootScene
local function boxed(moveAway)
    local box = Zobrel.Actor:new()
    box.compound = true
    scene.actors:Add(box)
    local hero = Zobrel.Lua__Actor:new()
    box.actors:Add(hero)
    box.actors:Add(Zobrel.Actor:new())
    local done = false
    hero:tolua__set_instance({ Update = function(self)
        if done then return end
        done = true
        moveAway(box, hero)
        box:delete()
        Print('moved away and deleted')
    end })
end
boxed(function(box, hero) box.actors:Extract(hero); scene.actors:Add(hero) end)
boxed(function(box, hero)
    local other = Zobrel.Actor:new()
    other.compound = true
    scene.actors:Add(other)
    other:AdoptChildren(box)
end)
)"));
    Program().Start();
    // A sanitized build under load starts slowly.
    EXPECT_THAT(Program().WaitForExit(VandrilTest::milliseconds(60'000)), Optional(0));
    const std::string output = Program().Output();
    EXPECT_THAT(output, HasSubstr("moved away and deleted"));
    // The root, the first hero, and the other actor with the second box's two.
    EXPECT_THAT(output, HasSubstr("Still playing with 5 actors"));
}

// A scene being loaded is the engine's until the load is done: a script that
// tries to keep its root from its Assign gets a script error, and the game
// goes on loading and playing.
TEST_F(ProgramTest, ASceneRootAScriptTriesToKeepWhileItLoadsStaysTheEngines)
{
    Program().WriteGameFile("Show.scene", R"("Zobrel::Scene" {
	Name "Show"
	Actors [
		"Zobrel::Actor" {
			Name "Prop"
		}
	]
}
)");
    Program().WriteGameFile("Main.lua", PlayingGame(R"(
Play(function(updates)
    if updates == 3 then
        Print('Still playing')
        application:Terminate()
    end
end)
keep = Zobrel.ObjectCollection()
local taking = true
local target = Zobrel.Lua__Scene:new()
target:tolua__set_instance({ Assign = function(self, source) if taking then keep:Add(source) end end })
local ok, message = pcall(Zobrel.LoadSceneFromFile, target, 'Show.scene')
Print('keep: ' .. tostring(ok) .. ', ' .. tostring(message) .. ', kept ' .. keep.count)
taking = false
Zobrel.LoadSceneFromFile(target, 'Show.scene')
Print('loaded ' .. target.actors.count)
application.rootScene.actors:Add(target)
keep:Clear()
collectgarbage('collect')
)"));
    Program().Start();
    // A sanitized build under load starts slowly.
    EXPECT_THAT(Program().WaitForExit(VandrilTest::milliseconds(60'000)), Optional(0));
    const std::string output = Program().Output();
    EXPECT_THAT(output, ContainsRegex("keep: false, Main.lua:[0-9]+: Add: Zobrel::Scene \\(object [0-9]+\\) already "
                                      "has an owner: a scene being loaded, kept 0"));
    EXPECT_THAT(output, HasSubstr("loaded 1"));
    EXPECT_THAT(output, HasSubstr("Still playing"));
}

// A window made as small as nothing still runs the game's frames, and the
// game can end itself.
TEST_F(ProgramTest, AWindowSizedToNothingKeepsTheGamePlaying)
{
    Program().WriteGameFile("Main.lua", PlayingGame(R"(
Play(function(updates)
    if updates == 2 then
        application:AdjustRenderWindow(Zobrel.IntVector2(0, 0), false)
    elseif updates == 6 then
        Print('Still playing')
        application:Terminate()
    end
end)
)"));
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(VandrilTest::milliseconds(60'000)), Optional(0));
    EXPECT_THAT(Program().Output(), HasSubstr("Still playing"));
}

// A script drawn after a playing movie deletes it in the same frame: the
// movie's frame, still bound for drawing, goes with it, and the frame ends
// and the game goes on.
TEST_F(ProgramTest, AMovieDeletedRightAfterItWasDrawnLeavesTheGamePlaying)
{
    Zobrel::Testing::TestMovieOptions movie;
    Program().WriteGameFile("Intro.ogv",
        Zobrel::Testing::EncodeTestMovie(movie, std::vector(4, Zobrel::Testing::MakeFlatFrame(movie, 145, 54, 34))));
    Program().WriteGameFile("Show.scene", R"("Zobrel::Scene" {
	Actors [
		"Zobrel::Movie" {
			Name "Intro"
			Size [ 200.00000 150.00000 ]
			File "Intro.ogv"
			Flags 1
			Animators [
				"Zobrel::TypedAnimator<Zobrel::Movie::Action>" {
					Property "Action@Zobrel::Movie"
					Frames [ 0 ]
					Attributes [ 0 ]
					Keys [ 0 ]
				}
			]
		}
	]
}
)");
    Program().WriteGameFile("Main.lua", PlayingGame(R"(
local scene = Zobrel.CreateSceneFromFile('Show.scene')
local movie = scene.actors:FindByName('Intro')
local armed = false
-- Drawn after the movie: the first child is drawn last.
local deleter = Zobrel.Lua__Actor:new()
deleter:tolua__set_instance({ RenderInContext = function(self, context)
    if armed and movie then
        local drawn = movie
        movie = nil
        drawn:delete()
        Print('Movie deleted after its draw')
    end
end })
scene.actors:Insert(0, deleter)
Play(function(updates)
    if updates == 2 then
        scene:PlayAnimation(0) -- reaches the Play key
    elseif updates == 4 then
        armed = true
    elseif updates == 8 then
        Print('Still playing')
        application:Terminate()
    end
end)
application.rootScene.actors:Add(scene)
)"));
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(VandrilTest::milliseconds(60'000)), Optional(0));
    EXPECT_THAT(Program().Output(), HasSubstr("Movie deleted after its draw"));
    EXPECT_THAT(Program().Output(), HasSubstr("Still playing"));
}

} // namespace
