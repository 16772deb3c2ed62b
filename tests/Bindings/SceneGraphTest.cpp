/*
 * Exercises the script bindings of the scene graph: actors, graphics, controls and scenes, their
 * child and marker collections, and the Lua__ classes whose tolua__set_instance table supplies
 * script overrides. Each test drives Lua through the fixture's helpers and checks what scripts
 * read back or what the engine's objects hold. Much of it is about lifetime: deletion from inside
 * callbacks, collections that outlive their actor, moves refused so the tree can never loop, and
 * notifications sent only once a collection is consistent. TearDown requires every test to free or
 * kill each actor it makes, because no actor may stay live.
 */
#include "tests/Bindings/BindingFixture.h"

#include "Common/Actors/Button.h"
#include "Common/App/ScriptObjects.h"
#include "Common/Scene/Actor.h"

#include <gmock/gmock.h>

namespace BindingsTest {
namespace {

using namespace Zobrel;

class SceneGraphTest : public BindingTest {
protected:
    // Closing the state first lets the script-held objects go before the killed actors are deleted
    // and the live count is checked.
    void TearDown() override
    {
        CloseState();
        Actor::DeleteKilledActors();
        EXPECT_EQ(Actor::GetLiveActorCount(), 0) << "a test leaks actors";
        BindingTest::TearDown();
    }

    void CloseState()
    {
        // The null check and the reset below make a second call harmless.
        if (L)
            lua_close(L);
        L = nullptr;
    }
};

TEST_F(SceneGraphTest, ActorFieldsConvertAndStoreAsDeclared)
{
    // In these expectations attributes act as a bit mask. Setting 6 sets 2 and 4, and clearing 2
    // leaves 4, while mask 0 reads false even with all bits set. Writing -1 stores 2^32-1.
    Check("a = Z.Actor(); a.attributes = -1; a.name = 'hero'; a.trigger = 'go'; a.tag = ''; a.compound = 1"
          "; b = Z.Actor(); b:SetAttribute(6, true); b:SetAttribute(2); c = Z.Actor(); c.attributes = 1e20");
    ExpectValues({
        { "a.attributes", "4294967295" },
        { "c.attributes", "1661992960" }, // the low 32 bits, as for any unsigned argument
        { "a:GetAttribute(0)", "false" },
        { "b:GetAttribute(4)", "true" },
        { "b:GetAttribute(2)", "false" },
        { "a.name", "hero" },
        { "a.trigger", "go" },
        { "a.tag", "" },
        { "a.compound", "true" },
        { "a.totalActors", "1" },
        { "a.parent", "nil" },
        { "a.presented", "true" },
        { "a.stopped", "true" },
        { "tolua.type(a:CalcFullTransformMatrix())", "Zobrel::Matrix32" },
        { "tolua.type(a:TransformRenderContext(a:CalcFullRenderContext()))", "Zobrel::RenderContext" },
    });
}

TEST_F(SceneGraphTest, AWriteToAReadOnlyFieldLandsInThePeer)
{
    // `playing` has no setter, so the 5 is kept in the object's script table: scripts read 5, yet
    // the engine still reports the actor as not playing.
    Check("a = Z.Actor(); a.playing = 5");
    EXPECT_EQ(Eval("a.playing"), "5");
    EXPECT_FALSE(Global<Actor>("a")->IsPlaying());
}

TEST_F(SceneGraphTest, PlayAnimationTakesAFrameOnlyForALoneNumber)
{
    Check("a = Z.Actor()");
    // A marker named "10" sits at frame 3, so a lone 10 is a frame while '10', or 10 followed by
    // an explicit nil, names that marker.
    Global<Actor>("a")->GetMarkers().Create("10", 3);
    const ScriptCase cases[] = {
        { "a:PlayAnimation(10)", "10" },
        { "a:PlayAnimation('10')", "3" },
        { "a:PlayAnimation(10, nil)", "3" },
    };
    for (const ScriptCase& c : cases) {
        Check("a:StopAnimation(); a.currentFrame = 0; " + std::string(c.expression));
        EXPECT_EQ(Eval("a.currentFrame"), c.expected) << c.expression;
        EXPECT_EQ(Eval("a.playing"), "true") << c.expression;
    }
    // Starting at a frame returns nothing, while a name no marker has gives that name back.
    EXPECT_EQ(Eval("select('#', a:PlayAnimation(10))"), "0");
    EXPECT_EQ(Eval("a:PlayAnimation('none')"), "none");
}

// With one argument FindChild also searches grandchildren. An explicit nil second argument
// confines it to direct children, so 'leaf' is not found, and the second result is the path that
// matched.
TEST_F(SceneGraphTest, FindChildSearchesBelowOnlyWithoutAnExplicitNil)
{
    Check("root = Z.Actor()");
    Actor* root = Global<Actor>("root");
    auto* middle = new Actor();
    auto* leaf = new Actor();
    middle->SetName("middle");
    leaf->SetName("leaf");
    root->SetCompound(true);
    middle->SetCompound(true);
    root->GetActors().Add(middle);
    middle->GetActors().Add(leaf);
    ExpectValues({
        { "root:FindChild('leaf').name", "leaf" },
        { "root:FindChild('leaf', nil)", "nil" },
        { "select(2, root:FindChild('middle/leaf'))", "middle/leaf" },
        { "rawequal(root:FindChild('middle/leaf'), root:FindChild('leaf'))", "true" },
        { "root:FindChild('leaf').parent.name", "middle" },
    });
}

TEST_F(SceneGraphTest, AKilledActorIsNotAliveAndGoneAfterTheFrame)
{
    // Kill only marks the actor; it is freed by DeleteKilledActors, after which any access raises
    // the destroyed-object error.
    Check("k = Z.Actor:new(); before = k:IsAlive(); k:Kill(); after = k:IsAlive()");
    EXPECT_EQ(Eval("before"), "true");
    EXPECT_EQ(Eval("after"), "false");
    Actor::DeleteKilledActors();
    Check("ok, message = pcall(function() return k:IsAlive() end)");
    EXPECT_EQ(Eval("ok"), "false");
    EXPECT_THAT(Eval("message"), testing::HasSubstr("Attempt to access destroyed Zobrel::Object (object id: 0"));
}

TEST_F(SceneGraphTest, MarkerFieldsStoreWholeNumbersAndCopies)
{
    // A frame of 2.7 is stored as 2. Reading easeParameters yields a copy, so e.t0 = 1 leaves m
    // unchanged until e is assigned back below.
    Check("m = Z.Marker(); m.frame = 2.7; m.command = Z.MARKER_GOTO; m.otherMarkerName = 'loop'"
          "; e = m.easeParameters; e.t0 = 1");
    ExpectValues({
        { "m.frame", "2" },
        { "m.command", "2" },
        { "m.otherMarkerName", "loop" },
        { "m.easeParameters.t0", "0" },
        { "m.easeParameters.scale", "0.5" },
        { "m:Clone().otherMarkerName", "loop" },
    });
    Check("m.easeParameters = e");
    EXPECT_EQ(Eval("m.easeParameters.t0"), "1");
}

TEST_F(SceneGraphTest, TheCopiesScriptsGetAreFreedByTheirOwnCollector)
{
    // Without one, the binding library would free() what was made by new.
    for (const char* copied : { "EaseParameters", "RenderContext", "Matrix32", "Vector2", "Color" })
        EXPECT_EQ(Eval(std::string("type(rawget(Z.") + copied + ", '.collector'))"), "function") << copied;
    EXPECT_EQ(Eval("CollectedClasses"), "nil");
}

TEST_F(SceneGraphTest, TheTransformSettersAndNotAnchorsMakeTheTransformAgain)
{
    // Each setter paired with whether the full transform matrix differs afterwards; only the
    // anchors leave it as it was.
    const ScriptCase setters[] = {
        { "g.position = Z.Vector2(10, 20)", "true" },
        { "g.size = Z.Vector2(10, 20)", "true" },
        { "g.pivot = Z.Vector2(0.5, 0.5)", "true" },
        { "g.scale = Z.Vector2(2, 3)", "true" },
        { "g.rotation = 90", "true" },
        { "g.anchors = 15", "false" },
    };
    // The size scales nothing until a parent lays the graphic out, so the
    // pivot is in parts of the size: a changed size moves the pivot point.
    for (const ScriptCase& setter : setters) {
        // A fresh graphic with an off-centre pivot and a scale other than 1, so that any setter
        // that touches the transform shows up in the six stored components.
        Check("g = Z.Graphic(); g.pivot = Z.Vector2(0.25, 0.25); g.scale = Z.Vector2(1.5, 1.5)"
              "; local m = g:CalcFullTransformMatrix(); before = { m._11, m._12, m._21, m._22, m._31, m._32 }");
        Check(setter.expression);
        Check("local m = g:CalcFullTransformMatrix(); local now = { m._11, m._12, m._21, m._22, m._31, m._32 }"
              "; changed = false; for i = 1, 6 do changed = changed or now[i] ~= before[i] end");
        EXPECT_EQ(Eval("changed"), setter.expected) << setter.expression;
    }
    // Although the matrix did not change, the anchors are still stored.
    EXPECT_EQ(Eval("g.anchors"), "15");
}

TEST_F(SceneGraphTest, GraphicControlAndSceneFieldsReachTheEngine)
{
    // The expectations show that BLEND_ADD and HIT_TEST_SKIP both read 2, that the colour's alpha
    // of 4 is kept as given, and that the default size is 100 wide.
    Check("g = Z.Graphic(); g.visible = false; g.blendMode = Z.BLEND_ADD; g.hitTestMethod = Z.HIT_TEST_SKIP"
          "; g.color = Z.Color(1, 2, 3, 4)"
          "; c = Z.Control(); c:SetFocusable(true); c.modal = true; c.enabled = false"
          "; s = Z.Scene(); s.renderTarget = 3");
    ExpectValues({
        { "g.visible", "false" },
        { "g.blendMode", "2" },
        { "g.hitTestMethod", "2" },
        { "g.color.a", "4" },
        { "g:GetDefaultSize().x", "100" },
        { "c.focusable", "true" },
        { "c.modal", "true" },
        { "c.enabled", "false" },
        { "c:HasFocus()", "false" },
        { "c:IsHovered()", "false" },
        { "s.renderTarget", "3" },
        { "s.modal", "false" },
    });
}

TEST_F(SceneGraphTest, AScriptActorRunsItsOwnUpdateAndTheEngineOneOnRequest)
{
    // Bound to itself, the script object looks its overrides up on its own class, where Update is
    // the native function.
    Check("x = Z.Lua__Actor:new(); x:tolua__set_instance(x)");
    EXPECT_EQ(Eval("tolua.type(x)"), "Zobrel::Lua__Actor");
    // Bound to itself, "Update" is the class's own native function: no
    // override, the engine update runs.
    Check("x:PlayAnimation(0); Z.Actor.Update(x, 10)");
    EXPECT_EQ(Eval("x.currentTime"), "10");
    // The script override now runs instead: 5 is heard but time stays at 10, while 30 calls
    // Actor__Update and time goes 10 + 30 = 40.
    Check("function x:Update(ms) got = ms; if ms > 20 then self:Actor__Update(ms) end end");
    Check("Z.Actor.Update(x, 5)");
    EXPECT_EQ(Eval("got"), "5");
    EXPECT_EQ(Eval("x.currentTime"), "10");
    Check("Z.Actor.Update(x, 30)");
    EXPECT_EQ(Eval("x.currentTime"), "40");
    // Only Lua__Actor exposes Actor__Update, and Lua__Scene offers Scene__Update instead.
    ExpectValues({
        { "Z.Lua__Actor.Actor__Update ~= nil", "true" },
        { "Z.Lua__Graphic.Actor__Update", "nil" },
        { "Z.Lua__Control.Actor__Update", "nil" },
        { "Z.Lua__Scene.Actor__Update", "nil" },
        { "Z.Lua__Scene.Scene__Update ~= nil", "true" },
    });
    // Made with :new(), so the test must delete it for TearDown's count.
    Check("x:delete()");
}

TEST_F(SceneGraphTest, AScriptGraphicHitsWhereItsScriptSays)
{
    // Returning 0 counts as a hit because 0 is true in Lua; for x = 10 the `and` yields false.
    Check("g = Z.Lua__Graphic(); t = {}; g:tolua__set_instance(t)"
          "; function t:HitTestInContext(context, point) return point.x > 50 and 0 end"
          "; function t:GetDefaultSize() return Z.Vector2(7, 8) end");
    ExpectValues({
        { "g:HitTestInContext(Z.RenderContext and g:CalcFullRenderContext(), Z.Vector2(60, 0))", "true" },
        { "g:HitTestInContext(g:CalcFullRenderContext(), Z.Vector2(10, 0))", "false" },
        { "g:GetDefaultSize().y", "8" },
        { "g:Graphic__GetDefaultSize().y", "100" },
    });
    // An override that returns the wrong type becomes a script error naming the expected type.
    Check("function t:GetDefaultSize() return 'wide' end");
    EXPECT_THAT(ErrorOf("return g:GetDefaultSize()"), testing::HasSubstr("GetDefaultSize must return a Zobrel::Vector2"));
}

TEST_F(SceneGraphTest, CollectionsKeepTheTreeAndTheTimelineInOrder)
{
    // 'early' is created at 2.9 with command 1 and stored at frame 2; Create returns nothing, as
    // the select('#') check shows.
    Check("root = Z.Actor(); root.compound = true; child = Z.Actor:new(); child.name = 'child'"
          "; added = root.actors:Add(child); root.markers:Create('early', 2.9, 1); root.markers:Create('late', 5)");
    ExpectValues({
        { "rawequal(added, child)", "true" },
        { "rawequal(child.parent, root)", "true" },
        { "root.actors:FindByName('child').name", "child" },
        { "select(2, root.actors:FindByName('child'))", "child" },
        { "root.actors:IndexOf(child)", "0" },
        { "root.actors:IndexOf(Z.Actor())", "-1" },
        { "select('#', root.markers:Create('x', 9))", "0" },
        { "root.markers:FindByName('early').frame", "2" },
        { "root.markers:FindByName('early').command", "1" },
        { "root.markers:FindForFrame(9).name", "x" },
        { "root.markers:GenerateMarkerName()", "1" },
        { "root.markers.count", "3" },
    });
    // Put replaces slot 0 and clears its ignored flag, and Extract hands the child back without
    // freeing it, so the test deletes it.
    Check("root.actors:SetIgnored(0, true)");
    EXPECT_TRUE(Global<Actor>("root")->GetActors().IsIgnored(0));
    Check("child = Z.Actor:new(); root.actors:Put(0, child)");
    EXPECT_FALSE(Global<Actor>("root")->GetActors().IsIgnored(0));
    Check("extracted = root.actors:Extract(0)");
    EXPECT_EQ(Eval("rawequal(extracted, child)"), "true");
    EXPECT_EQ(Eval("root.actors:IsEmpty()"), "true");
    Check("child:delete()");
}

TEST_F(SceneGraphTest, AGrownCollectionHasEmptySlots)
{
    // Growing the count leaves nil slots: the collection is not empty, IndexOf(nil) finds slot 0,
    // and totalActors still counts only root.
    Check("root = Z.Actor(); root.compound = true; root.actors.count = 3");
    ExpectValues({
        { "root.actors:Get(0)", "nil" },
        { "root.actors[2]", "nil" },
        { "root.actors:IsEmpty()", "false" },
        { "root.actors:IndexOf(nil)", "0" },
        { "root.totalActors", "1" },
    });
}

TEST_F(SceneGraphTest, BrokenTreesAndTimelinesAreFatal)
{
    // Each message is fatal: the process exits with code 1, so these run as death tests.
    const std::pair<const char*, const char*> cases[] = {
        { "Z.Actor().actors:Add(Z.Actor())", "Owner actor isn't a container" },
        { "local m = Z.Actor().markers; m:Create('a', 5); m:Create('b', 3)", "Markers must be inserted in frame order" },
        { "Z.Actor().actors:GetFirst()", "Index out of bounds" },
        { "Z.Actor().markers:GetLast()", "Index out of bounds" },
        { "local a = Z.Actor(); a.compound = true; a.actors.count = 2; a.actors:Get(2)", "Index out of bounds" },
        { "local x = Z.Actor().actors[0]", "Index out of bounds" },
        { "Z.Actor().actors:FindByNameSafe('ghost')", "Object not found: ghost" },
        { "Z.Actor().animators:Create('Ghost')", "Unknown property 'Ghost' in Zobrel::Actor" },
    };
    for (const auto& [code, message] : cases)
        EXPECT_EXIT(Run(code), testing::ExitedWithCode(1), Literally(message)) << code;
    // A child another list owns is the script's error, as any owned object.
    EXPECT_THAT(ErrorOf("local a, b, c = Z.Actor(), Z.Actor(), Z.Actor(); a.compound = true; b.compound = true"
                        "; a.name = 'a'; a.actors:Add(c); b.actors:Add(c)"),
        testing::MatchesRegex("Add: Actor already in collection: Zobrel::Actor \\(object [0-9]+\\) already has an "
                              "owner: the actors of 'a'"));
}

TEST_F(SceneGraphTest, ACollectionKeptAfterItsActorDiedIsTheDestroyedObjectError)
{
    // The collections are taken before the actor is deleted; every later use raises the
    // destroyed-object error.
    Check("a = Z.Actor:new(); a.compound = true; children, markers = a.actors, a.markers; a:delete()");
    for (const char* use : { "children.count", "markers:GenerateMarkerName()", "children:Add(Z.Actor())" }) {
        EXPECT_THAT(ErrorOf(std::string("return ") + use), testing::HasSubstr("Attempt to access destroyed"))
            << use;
    }
    // A new actor at the same address gets a value of its own.
    Check("b = Z.Actor:new(); fresh = b.actors");
    EXPECT_EQ(Eval("fresh.count"), "0");
    Check("b:delete()");
}


// A parent's deletion takes its children out without running their
// callbacks: a script there could reach the parent while its destructors
// run, with its derived parts (a callback class's binding among them) gone.
TEST_F(SceneGraphTest, DeletingAParentRunsNoCallbackOfItsChildren)
{
    // Checked for script and native parents alike; the child's handler would touch the parent
    // mid-deletion.
    for (const char* parentClass : { "Lua__Scene", "Lua__Graphic", "Scene", "Actor" }) {
        Check(std::string("parent = Z.") + parentClass + ":new(); parent.compound = true"
              "; child = Z.Lua__Actor:new(); parent.actors:Add(child); heard = nil"
              "; child:tolua__set_instance({ OnBasePathChanged = function() heard = true"
              "; pcall(function() parent:Update(1); parent.name = 'x' end) end })"
              "; parent:delete()");
        EXPECT_EQ(Eval("heard"), "nil") << parentClass;
    }
}

TEST_F(SceneGraphTest, AClickReportedToAScriptSceneReachesItsScriptOrItsParentScene)
{
    // The button lives on the C++ stack and is only lent to the script as a Zobrel::Button.
    Button button;
    LuaPushObject(L, &button, "Zobrel::Button");
    lua_setglobal(L, "button");
    // The child's instance table has no OnButtonClick, so the click passes to the parent scene's
    // handler; a modal child stops it there.
    Check("parent = Z.Lua__Scene(); child = Z.Lua__Scene(); parent.actors:Add(child)"
          "; handler = {}; parent:tolua__set_instance(handler); child:tolua__set_instance({})"
          "; function handler:OnButtonClick(b) clicked = rawequal(b, button) end"
          "; child:OnButtonClick(button)");
    EXPECT_EQ(Eval("clicked"), "true");
    Check("clicked = nil; child.modal = true; child:OnButtonClick(button)");
    EXPECT_EQ(Eval("clicked"), "nil");
    // The base call passes the click on without the script.
    Check("child.modal = false; parent:Scene__OnButtonClick(button)");
    EXPECT_EQ(Eval("clicked"), "nil");
    // The child is extracted first, so that deleting it does not go through the parent's
    // collection.
    Check("parent.actors:Extract(0); child:delete()");
}

// Each refusal is a script error at the script's line, and the tree stays
// as it was, so every walk still ends.
TEST_F(SceneGraphTest, AnActorCannotEnterItsOwnSubtree)
{
    // Builds the chain a > b > c, in which every refusal below would otherwise close a loop.
    Check("a, b, c = Z.Actor:new(), Z.Actor:new(), Z.Actor:new(); a.name, b.name, c.name = 'a', 'b', 'c'"
          "; a.compound, b.compound, c.compound = true, true, true; a.actors:Add(b); b.actors:Add(c)");
    const ScriptCase loops[] = {
        { "a.actors:Add(a)", "Actor 'a' can't be its own child" },
        { "c.actors:Add(a)", "Actor 'a' can't be a child of 'c', which it contains" },
        { "c.actors:Insert(0, a)", "Actor 'a' can't be a child of 'c', which it contains" },
        { "b.actors:Put(0, a)", "Actor 'a' can't be a child of 'b', which it contains" },
        { "c:AdoptChildren(a)", "Actor 'c' can't adopt the children of 'a', which contains it" },
        { "a:AdoptChildren(b)", "Actor 'a' can't adopt the children of 'b', which it contains" },
    };
    for (const ScriptCase& loop : loops) {
        // Run's error carries the script location "test:1: ", while ErrorOf's message is compared
        // without it.
        EXPECT_THAT(Run(loop.expression), testing::StartsWith("test:1: ")) << loop.expression;
        EXPECT_EQ(ErrorOf(loop.expression), loop.expected);
    }
    // After every refusal the tree is unchanged: three actors, links intact, and walks up and down
    // still end.
    ExpectValues({
        { "a.totalActors", "3" },
        { "rawequal(c.parent, b) and rawequal(b.parent, a) and a.parent == nil", "true" },
        { "c:GetCompletePath('x')", "x" },
        { "c:CalcFullTransformMatrix() ~= nil", "true" },
    });
    Check("a:delete()");
}

// The parent link follows the collections: writing it would leave the
// actor in a collection that is not its parent's, or name a parent that
// does not hold it.
TEST_F(SceneGraphTest, TheParentFieldTakesOnlyTheParentTheActorHas)
{
    Check("p, c, q = Z.Actor:new(), Z.Actor:new(), Z.Actor:new(); p.name, c.name, q.name = 'p', 'c', 'q'"
          "; p.compound = true; p.actors:Add(c)");
    const ScriptCase writes[] = {
        { "c.parent = nil", "Can't set the parent of actor 'c' to nil" },
        { "c.parent = q", "Can't set the parent of actor 'c' to 'q'" },
        { "q.parent = p", "Can't set the parent of actor 'q' to 'p'" },
        { "p.parent = c", "Can't set the parent of actor 'p' to 'c'" },
    };
    for (const ScriptCase& write : writes) {
        EXPECT_THAT(Run(write.expression), testing::StartsWith("test:1: ")) << write.expression;
        EXPECT_THAT(ErrorOf(write.expression), testing::StartsWith(write.expected));
    }
    // Writing the parent the actor already has, or nil to a parentless actor, is accepted and
    // changes nothing.
    Check("c.parent = p; q.parent = nil");
    ExpectValues({
        { "rawequal(c.parent, p) and q.parent == nil and p.parent == nil", "true" },
        { "p.actors.count", "1" },
    });
    // Deleted, the child leaves the collection that holds it.
    Check("c:delete()");
    EXPECT_EQ(Eval("p.actors.count"), "0");
    Check("p:delete(); q:delete()");
}

// Scripts free actors from inside the callbacks the engine runs on them or
// on their children; the engine code around the callback still uses them.
TEST_F(SceneGraphTest, AnActorFreedInsideItsCallbackLivesUntilTheCallbackReturns)
{
    // The removal, and the actors left in the tree.
    const ScriptCase removals[] = {
        { "root.actors:Remove(scene)", "1" },
        { "scene:delete()", "1" },
        { "root.actors:Clear()", "1" },
        { "button:delete()", "2" },
        { "scene.actors:Remove(button)", "2" },
    };
    for (const auto& [removal, left] : removals) {
        Check("root = Z.Actor:new(); root.compound = true; scene = Z.Lua__Scene:new(); handler = {}"
              "; scene:tolua__set_instance(handler); button = Z.Button:new(); button.actors:Add(Z.Actor:new())"
              "; scene.actors:Add(button); root.actors:Add(scene)"
              "; button:DoFocusedInput(Z.InputEvent(Z.INPUT_BUTTON_DOWN, 'VIRTUAL', 0, 'OK'))");
        Check(std::string("function handler:OnButtonClick(b) clicked = true; ") + removal + " end");
        // The click reaches the scene's handler during root's update, as the next check shows; the
        // actors the handler removes are freed only by DeleteKilledActors.
        Global<Actor>("root")->Update(10);
        EXPECT_EQ(Eval("clicked"), "true") << removal;
        Actor::DeleteKilledActors();
        EXPECT_EQ(Eval("root.totalActors"), left) << removal;
        Check("root:delete(); clicked = nil");
    }
    // The parent of an actor whose update runs, from that update.
    Check("root = Z.Actor:new(); root.compound = true; child = Z.Lua__Actor:new(); root.actors:Add(child)"
          "; child:tolua__set_instance({ Update = function() root:delete() end })");
    // The child's update deletes its own parent; once it returns, no actor is left live.
    Global<Actor>("root")->Update(10);
    EXPECT_EQ(Actor::GetLiveActorCount(), 0);
    // The scene of a control whose input handler runs, from that handler:
    // the scene goes at once, the control, deleted with it, after its
    // handler.
    Check("root = Z.Scene:new(); control = Z.Lua__Control:new(); root.actors:Add(control)"
          "; control:tolua__set_instance({ DoFocusedInput = function() root:delete() end })"
          "; control:DoFocusedInput(Z.InputEvent(Z.INPUT_BUTTON_DOWN, 'VIRTUAL', 0, 'OK'))");
    ExpectValues({
        { "pcall(function() return root.name end)", "false" },
        { "pcall(function() return control.name end)", "false" },
    });
    EXPECT_EQ(Actor::GetLiveActorCount(), 0);
}

// An actor hears that its place in the tree changed (a script's
// OnBasePathChanged, a graphic's anchors) only once the collection that moved
// it is whole again, so whatever the script then does to the tree, to the
// collection or to its owner finds them consistent.
TEST_F(SceneGraphTest, ACollectionIsWholeWhenItsItemsHearTheyMoved)
{
    // What the moved child's notification does, the move, and the actors
    // left in p and in q (each counted with itself; 0 once it is gone).
    struct Case {
        const char* notification;
        const char* move;
        const char* left;
    };
    // For example, in the third case c moves to q, and its notification then removes d from p,
    // leaving p with only itself (1) and q with itself, its first child and c (3).
    const Case cases[] = {
        { "p.actors:Clear()", "p.actors:Extract(c)", "1 2" },
        { "p:delete()", "p.actors:Extract(c)", "0 2" },
        { "if alive(d) then p.actors:Remove(d) end", "q.actors:Add(p.actors:Extract(c))", "1 3" },
        { "p:delete()", "q:AdoptChildren(p)", "0 3" },
        { "q:delete()", "q:AdoptChildren(p)", "1 0" },
        { "p.actors:Clear()", "q:AdoptChildren(p)", "1 3" },
        { "q.actors:Clear()", "q:AdoptChildren(p)", "1 1" },
    };
    for (const Case& test : cases) {
        // `alive` wraps the field read in pcall, so that a destroyed actor reads as not alive
        // instead of raising.
        Check("function alive(x) return (pcall(function() return x.name end)) and x:IsAlive() end"
              "; p, q = Z.Actor:new(), Z.Actor:new(); p.compound, q.compound = true, true"
              "; c, d = Z.Lua__Actor:new(), Z.Actor:new(); p.actors:Add(c); p.actors:Add(d)"
              "; q.actors:Add(Z.Actor:new())"
              "; c:tolua__set_instance({ OnBasePathChanged = function() "
            + std::string(test.notification) + " end })");
        Check(test.move);
        EXPECT_EQ(Eval("(alive(p) and p.totalActors or 0) .. ' ' .. (alive(q) and q.totalActors or 0)"), test.left)
            << test.notification << " / " << test.move;
        // Deletes each surviving root, and the DeleteKilledActors call below frees whatever was
        // only killed, so the live count must return to 0.
        Check("for _, x in ipairs({ p, q, c, d }) do if alive(x) and x.parent == nil then x:delete() end end");
        Actor::DeleteKilledActors();
        EXPECT_EQ(Actor::GetLiveActorCount(), 0) << test.notification << " / " << test.move;
    }
}

// A script error raised by the notification reaches the script that moved
// the actor; the move itself is done.
TEST_F(SceneGraphTest, AnErrorOfAMovedActorsNotificationLeavesTheMoveDone)
{
    Check("p = Z.Actor:new(); p.compound = true; c = Z.Lua__Actor:new()"
          "; c:tolua__set_instance({ OnBasePathChanged = function() error('heard') end })");
    // The Add raises the notification's error, yet the child is already in p with p as its parent.
    EXPECT_THAT(ErrorOf("p.actors:Add(c)"), testing::HasSubstr("heard"));
    ExpectValues({
        { "p.actors.count", "1" },
        { "rawequal(c.parent, p)", "true" },
    });
    // Extract likewise raises, yet the child is out of p and has no parent.
    EXPECT_THAT(ErrorOf("p.actors:Extract(c)"), testing::HasSubstr("heard"));
    ExpectValues({
        { "p.actors.count", "0" },
        { "c.parent", "nil" },
    });
    Check("p:delete(); c:delete()");
}

} // namespace
} // namespace BindingsTest
