#include "tests/Bindings/BindingFixture.h"

#include "Common/Actors/ActorClasses.h"
#include "Common/Animation/AnimationClasses.h"
#include "Common/Input/FocusManager.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Scene/Actor.h"
#include "Common/Scene/Scene.h"
#include "Common/Scene/SceneClasses.h"
#include "Common/Scene/SceneServices.h"

#include <gmock/gmock.h>

#include <string>

namespace BindingsTest {
namespace {

using namespace Zobrel;

// Scripts delete, from inside the code the engine runs for an operation, the
// objects that operation is still working on. Every case ends with the
// engine done with the operation and nothing freed under it; what the script
// deleted is gone for the script at once and freed once the operation ends.
class BusyHoldTest : public BindingTest {
protected:
    // Script classes here derive from the engine's, which the registry names.
    void SetUp() override
    {
        BindingTest::SetUp();
        RegisterObjectClasses();
        RegisterAnimationClasses();
        RegisterSceneClasses();
    }

    void TearDown() override
    {
        if (L)
            lua_close(L);
        L = nullptr;
        Actor::DeleteKilledActors();
        EXPECT_EQ(Actor::GetLiveActorCount(), 0) << "a test leaks actors";
        BindingTest::TearDown();
    }

    // `scene` holds `box`, which holds `hero`, a script actor whose Update is
    // the script's `onUpdate`; `other` is a compound actor outside the tree.
    void MakeScene()
    {
        Check("function alive(x) return (pcall(function() return x.name end)) end"
              "; scene, box, other = Z.Actor:new(), Z.Actor:new(), Z.Actor:new()"
              "; scene.name, box.name, other.name = 'scene', 'box', 'other'"
              "; scene.compound, box.compound, other.compound = true, true, true"
              "; hero = Z.Lua__Actor:new(); hero.name = 'hero'; box.actors:Add(hero); scene.actors:Add(box)"
              "; box.actors:Add(Z.Actor:new())"
              "; hero:tolua__set_instance({ Update = function(self, t) updates = (updates or 0) + 1; onUpdate() end })");
    }

    void DeleteWhatIsLeft()
    {
        Check("for _, x in ipairs({ scene, box, other, hero }) do if alive(x) and x.parent == nil then x:delete() end "
              "end");
    }
};

// The walk holds every actor it entered: moving the running actor away
// first and then deleting its old parent (or the parent's parent) leaves the
// walk with live actors; the deleted ones are freed when it has left them.
TEST_F(BusyHoldTest, AWalkOutlivesTheDeletionOfTheActorsItEntered)
{
    struct Case {
        const char* onUpdate;
        const char* left; // scene.totalActors afterwards
    };
    const Case cases[] = {
        { "box.actors:Extract(hero); scene.actors:Add(hero); box:delete()", "2" },
        { "other:AdoptChildren(box); box:delete()", "1" },
        { "other:AdoptChildren(box); scene:delete()", "0" },
        { "box.actors:Extract(hero); other.actors:Add(hero); scene:delete()", "0" },
        { "hero:delete(); box:delete()", "1" },
    };
    for (const Case& test : cases) {
        MakeScene();
        Check(std::string("function onUpdate() onUpdate = function() end; ") + test.onUpdate + " end");
        Global<Actor>("scene")->Update(10);
        // (The scene was deleted when its total is 0: it is asked no more.)
        if (std::string(test.left) != "0") {
            EXPECT_EQ(Eval("scene.totalActors"), test.left) << test.onUpdate;
            Global<Actor>("scene")->Update(10);
        }
        EXPECT_EQ(Eval("alive(box)"), "false") << test.onUpdate;
        DeleteWhatIsLeft();
        EXPECT_EQ(Actor::GetLiveActorCount(), 0) << test.onUpdate;
    }
}

// The look-up of the script's method runs inside the hold: an instance
// table's __index function may delete the actor it was asked for.
TEST_F(BusyHoldTest, AMethodLookUpMayDeleteTheActorItLooksIn)
{
    for (const char* call : { "hero:Update(10)", "scene:Update(10)", "hero:OnBasePathChanged()" }) {
        MakeScene();
        Check("hero:tolua__set_instance(setmetatable({}, { __index = function(t, name)"
              " if alive(hero) then hero:delete() end end }))");
        Check(call);
        EXPECT_EQ(Eval("alive(hero)"), "false") << call;
        EXPECT_EQ(Eval("box.actors.count"), "1") << call;
        DeleteWhatIsLeft();
        EXPECT_EQ(Actor::GetLiveActorCount(), 0) << call;
    }
}

// An engine method a script calls works on its object until it returns: a
// child's update deleting the object the script called Update on (or a
// script scene's base update) leaves the call with a live object.
TEST_F(BusyHoldTest, AnEngineMethodAScriptCallsHoldsItsObject)
{
    struct Case {
        const char* made;
        const char* call;
    };
    const Case cases[] = {
        { "Z.Actor:new()", "target:Update(10)" },
        { "Z.Scene:new()", "target:Update(10)" },
        { "Z.Lua__Scene:new()", "target:Scene__Update(10)" },
    };
    for (const Case& test : cases) {
        Check("function alive(x) return (pcall(function() return x.name end)) end"
              "; target = "
            + std::string(test.made)
            + "; target.name = 'target'; target.compound = true"
              "; hero = Z.Lua__Actor:new(); target.actors:Add(hero)"
              "; hero:tolua__set_instance({ Update = function() if alive(target) then target:delete() end end })");
        Check(test.call);
        EXPECT_EQ(Eval("alive(target)"), "false") << test.call;
        EXPECT_EQ(Actor::GetLiveActorCount(), 0) << test.call;
    }
}

// A list's store or extraction hands the moved actor back after the actor
// heard of its move; a notification that deleted it, or the list's owner,
// leaves the call with nothing freed under it.
TEST_F(BusyHoldTest, AnActorDeletedByTheNewsOfItsMoveIsNotHandedBack)
{
    for (const char* deleted : { "child", "holder" }) {
        for (const char* call : { "holder.actors:Add(child)", "holder.actors:Insert(0, child)",
                 "holder.actors:Put(0, child)", "box.actors:Extract(child)" }) {
            Check("function alive(x) return (pcall(function() return x.name end)) end"
                  "; holder, box = Z.Actor:new(), Z.Actor:new(); holder.compound, box.compound = true, true"
                  "; holder.actors:Add(Z.Actor:new())"
                  "; child = Z.Lua__Actor:new(); child.name = 'child'; box.actors:Add(child); box.actors:Extract(child)"
                  "; if string.find('"
                + std::string(call)
                + "', 'Extract') then box.actors:Add(child) end"
                  "; child:tolua__set_instance({ OnBasePathChanged = function()"
                  "    if alive("
                + deleted + ") then " + deleted
                + ":delete() end end })");
            EXPECT_EQ(Run("result = " + std::string(call)), "") << deleted << ": " << call;
            EXPECT_EQ(Eval("alive(" + std::string(deleted) + ")"), "false") << deleted << ": " << call;
            EXPECT_EQ(Eval("(result ~= nil and alive(result)) == alive(child)"), "true") << deleted << ": " << call;
            Check("for _, x in ipairs({ holder, box, child }) do if alive(x) and x.parent == nil then x:delete() end end");
            EXPECT_EQ(Actor::GetLiveActorCount(), 0) << deleted << ": " << call;
        }
    }
}

// Setting an actor's parent field to the parent it has tells the actor at
// once; a notification deleting that parent there (and the actor with it)
// leaves the setter with a live actor.
TEST_F(BusyHoldTest, AParentDeletedWhileTheParentFieldIsSetLeavesTheSetterAnActor)
{
    Check("function alive(x) return (pcall(function() return x.name end)) end"
          "; holder = Z.Actor:new(); holder.compound = true"
          "; child = Z.Lua__Graphic:new(); holder.actors:Add(child)"
          "; child:tolua__set_instance({ OnBasePathChanged = function()"
          "    if alive(holder) then holder:delete() end end })");
    Check("child.parent = holder");
    ExpectValues({ { "alive(holder)", "false" }, { "alive(child)", "false" } });
    EXPECT_EQ(Actor::GetLiveActorCount(), 0);
}

// A script class's CreateInstance runs while an object is cloned or dumped;
// deleting that object there leaves the copy or the text whole.
TEST_F(BusyHoldTest, AnObjectBeingClonedOrDumpedOutlivesItsDeletion)
{
    const ScriptCase cases[] = {
        { "source:Clone().name", "source" },
        { "source:CloneRecursive().actors.count", "1" },
        { "Z.DumpObject(source):match('Name \"source\"') ~= nil", "true" },
    };
    for (const ScriptCase& test : cases) {
        Check("function alive(x) return (pcall(function() return x.name end)) end"
              "; registry = Z.ClassRegistry:GetInstance()"
              "; cls = Z.Lua__ClassInfo:new('Test::Doomed', registry:FindClass('Zobrel::Actor'))"
              "; made = {}"
              "; cls:tolua__set_instance({ CreateInstance = function()"
              "    if source and (pcall(function() return source.name end)) then source:delete() end"
              "    local a = Z.Actor:new(); made[#made + 1] = a; return a end })"
              "; holder = Z.Actor:new(); holder.compound = true"
              "; source = Z.Actor:new(); source.name = 'source'; source.compound = true"
              "; source.actors:Add(Z.Actor:new()); holder.actors:Add(source); source:OverrideClassInfo(cls)");
        EXPECT_EQ(Eval(test.expression), test.expected) << test.expression;
        ExpectValues({
            { "pcall(function() return source.name end)", "false" },
            { "holder.actors.count", "0" },
        });
        Check("holder:delete(); for _, a in ipairs(made) do if alive(a) and a.parent == nil then a:delete() end end"
              "; made = {}; cls:delete()");
        EXPECT_EQ(Actor::GetLiveActorCount(), 0) << test.expression;
    }
}

// Loading a scene holds the actor it loads into, and the root it reads, for
// the whole load: a notification deleting it there leaves the load working
// on a live actor, freed once the load is done.
TEST_F(BusyHoldTest, AnActorDeletedWhileASceneLoadsIntoItLivesUntilTheLoadIsDone)
{
    Check("function alive(x) return (pcall(function() return x.name end)) end"
          "; local s = Z.Scene:new(); s.actors:Add(Z.Actor:new())"
          "; Z.SaveStringToFile('scene.txt', Z.DumpObject(s)); s:delete()"
          "; target = Z.Lua__Scene:new()"
          "; target:tolua__set_instance({ OnBasePathChanged = function()"
          "    if alive(target) then target:delete() end end })");
    Check("Z.LoadSceneFromFile(target, 'scene.txt')");
    EXPECT_EQ(Eval("alive(target)"), "false");
    EXPECT_EQ(Actor::GetLiveActorCount(), 0);
}

// A root that its own notification deletes while the file is being read is
// the engine's until the load is done: the delete is refused, and the load
// ends with the script's error.
TEST_F(BusyHoldTest, ASceneRootCannotBeDeletedWhileItIsRead)
{
    Check("function alive(x) return (pcall(function() return x.name end)) end"
          "; registry = Z.ClassRegistry:GetInstance()"
          "; cls = Z.Lua__ClassInfo:new('Test::Doomed', registry:FindClass('Zobrel::Actor'))"
          "; cls:tolua__set_instance({ CreateInstance = function()"
          "    local a = Z.Lua__Actor:new(); a:tolua__set_instance({ OnBasePathChanged = function()"
          "        if alive(a) then a:delete() end end }); a:OverrideClassInfo(cls); return a end })"
          "; local s = Z.Actor:new(); s:OverrideClassInfo(cls)"
          "; Z.SaveStringToFile('doomed.txt', Z.DumpObject(s)); s:delete()");
    EXPECT_EQ(ErrorOf("Z.CreateSceneFromFile('doomed.txt')"), "delete: the engine owns this Zobrel::Lua__Actor");
    Check("cls:delete()");
}

// A script property's record, its class and the object stay while the
// property is set or read, though the script deletes the object and the
// class there.
TEST_F(BusyHoldTest, AClassDeletedInsideItsOwnPropertyLivesUntilThePropertyIsDone)
{
    for (const char* use : { "p:SetValue(o, 5)", "p:GetValue(o)", "Z.DumpObject(o)" }) {
        Check("cls = Z.Lua__ClassInfo:new('Test::Gone', Z.ClassRegistry:GetInstance():FindClass('Zobrel::Object'))"
              "; p = Z.Lua__IntPropertyInfo:new('n', cls, 0); cls:RegisterProperty(p)"
              "; local function gone()"
              "    if o then local x = o; o = nil; x:delete() end"
              "    if cls then local c = cls; cls = nil; c:delete() end"
              "    return 1 end"
              "; p:tolua__set_instance({ GetValue = gone, SetValue = gone })"
              "; o = Z.Object:new(); o:OverrideClassInfo(cls)");
        Check(use);
        ExpectValues({ { "cls", "nil" }, { "o", "nil" } });
        Check("p = nil");
    }
}

// A class is had by its objects (their class, an override), by the
// classes derived from it and by the property records made for it: deleted
// by the script, its name goes at once and it lives on until nothing has
// it any more.
TEST_F(BusyHoldTest, ADeletedClassLivesWhileAnythingHasIt)
{
    struct Case {
        const char* has;
        const char* use;
        const char* expected;
    };
    const Case cases[] = {
        { "o = Z.Object:new(); o:OverrideClassInfo(cls)", "o.className", "Test::Had" },
        { "sub = Z.Lua__ClassInfo:new('Test::Sub', cls); o = Z.Object:new(); o:OverrideClassInfo(sub)",
            "sub.baseClassInfo.className", "Test::Had" },
        { "sub = Z.Lua__ClassInfo:new('Test::Sub', cls); o = Z.Object:new(); o:OverrideClassInfo(sub)",
            "o:IsKindOf('Test::Sub') and Z.DumpObject(o):match('Test::Sub')", "Test::Sub" },
        { "p = Z.Lua__IntPropertyInfo:new('n', cls, 0)", "p.ownerClass.className", "Test::Had" },
    };
    for (const Case& test : cases) {
        Check("cls = Z.Lua__ClassInfo:new('Test::Had', Z.ClassRegistry:GetInstance():FindClass('Zobrel::Object')); "
            + std::string(test.has) + "; cls:delete()");
        EXPECT_THAT(ErrorOf("return cls.className"), testing::StartsWith("Attempt to access a deleted")) << test.has;
        EXPECT_EQ(Eval("Z.ClassRegistry:GetInstance():FindClass('Test::Had')"), "nil") << test.has;
        EXPECT_EQ(Eval(test.use), test.expected) << test.has;
        Check("if o then o:delete(); o = nil end; if sub then sub:delete(); sub = nil end"
              "; if p then tolua.takeownership(p); p = nil end; cls = nil");
        CollectGarbage();
    }
}

// A class frees its records when it goes: a script still holding one finds
// it destroyed, as any value it deleted itself.
TEST_F(BusyHoldTest, ARecordOfAFreedClassIsDestroyedForScripts)
{
    const ScriptCase cases[] = {
        { "r = Z.Lua__IntPropertyInfo:new('n', cls, 0); r:tolua__set_instance({}); cls:RegisterProperty(r)",
            "r:GetValue(Z.Object())" },
        { "r = Z.Lua__StringPropertyInfo:new('n', nil, 0); cls:RegisterProperty(r)", "return r.ownerClass" },
        { "r = Z.Lua__ObjectCollectionInfo:new('items'); r:tolua__set_instance({}); cls:RegisterCollection(r)",
            "r:GetCollection(Z.Object())" },
        { "r = Z.ObjectCollectionInfo:new('items'); cls:RegisterCollection(r)", "r:GetCollection(Z.Object())" },
    };
    for (const ScriptCase& test : cases) {
        Check("cls = Z.Lua__ClassInfo:new('Test::Had', nil); " + std::string(test.expression) + "; cls:delete()");
        EXPECT_THAT(ErrorOf(test.expected), testing::StartsWith("Attempt to access a deleted Zobrel::"))
            << test.expression;
        Check("r = nil");
        CollectGarbage();
    }
}

// The engine holds a script class's collection while it writes or reads
// it: an item's CreateInstance that drops the collection and collects it
// leaves the walk on a whole collection, which goes when the walk is done.
TEST_F(BusyHoldTest, AScriptCollectionDroppedDuringItsWalkLivesUntilTheWalkEnds)
{
    Check(R"(
        function alive(x) return (pcall(function() return x.name end)) end
        local registry = Z.ClassRegistry:GetInstance()
        bag = Z.Lua__ClassInfo:new('Test::Bag', registry:FindClass('Zobrel::Actor'))
        dropper = Z.Lua__ClassInfo:new('Test::Dropper', registry:FindClass('Zobrel::Actor'))
        bags, dropping = {}, false
        bag:tolua__set_instance({ CreateInstance = function()
            local a = Z.Actor:new(); a:OverrideClassInfo(bag); a.items = Z.ObjectCollection(true)
            bags[#bags + 1] = a; return a end })
        dropper:tolua__set_instance({ CreateInstance = function()
            if dropping then
                for _, b in ipairs(bags) do if alive(b) then b.items = nil end end
                collectgarbage()
            end
            local a = Z.Actor:new(); a:OverrideClassInfo(dropper); return a end })
        local items = Z.Lua__ObjectCollectionInfo:new('items')
        items:tolua__set_instance({ GetCollection = function(self, o) return o.items end })
        bag:RegisterCollection(items)
        written = bag:CreateInstance()
        for i = 1, 3 do written.items:Add(dropper:CreateInstance()) end
        Z.SaveStringToFile('bag.txt', Z.DumpObject(written))
        dropping = true
    )");
    EXPECT_EQ(Eval("select(2, Z.DumpObject(written):gsub('Test::Dropper', ''))"), "3");
    Check("read = Z.CreateSceneFromFile('bag.txt')");
    ExpectValues({ { "read.className", "Test::Bag" }, { "read.items", "nil" } });
    Check("for _, b in ipairs(bags) do if alive(b) then b:delete() end end; bags = {}");
}

// An object an operation holds keeps the class it had when the operation
// began: a script property's getter or a collection's GetCollection that
// moves the object off its script class and deletes the class leaves an
// assignment or a read walking a whole class, freed once they are done.
TEST_F(BusyHoldTest, AClassAnObjectLeavesWhileItIsHeldLivesUntilTheHoldEnds)
{
    const char* const uses[] = {
        "target:Assign(source)",
        "target:AssignRecursive(source)",
        "Z.CreateSceneFromFile('fleeting.txt')",
    };
    for (const char* use : uses) {
        Check(R"(
            function alive(x) return (pcall(function() return x.name end)) end
            local registry = Z.ClassRegistry:GetInstance()
            actorClass = registry:FindClass('Zobrel::Actor')
            cls = Z.Lua__ClassInfo:new('Test::Fleeting', actorClass)
            made = {}
            cls:tolua__set_instance({ CreateInstance = function()
                local a = Z.Actor:new(); a:OverrideClassInfo(cls); made[#made + 1] = a; return a end })
            fleeing = false
            local function flee()
                if fleeing and cls then
                    local c = cls; cls = nil
                    for _, a in ipairs(made) do if alive(a) then a:OverrideClassInfo(actorClass) end end
                    c:delete(); collectgarbage()
                end
                return 1
            end
            for i = 1, 3 do
                local p = Z.Lua__IntPropertyInfo:new('n' .. i, cls, 0)
                p:tolua__set_instance({ GetValue = flee, SetValue = function() end })
                cls:RegisterProperty(p)
                local c = Z.Lua__ObjectCollectionInfo:new('c' .. i)
                c:tolua__set_instance({ GetCollection = function(self, o) flee(); return Z.ObjectCollection() end })
                cls:RegisterCollection(c)
            end
            source, target = cls:CreateInstance(), cls:CreateInstance()
            Z.SaveStringToFile('fleeting.txt', Z.DumpObject(source))
            fleeing = true
        )");
        Check(use);
        EXPECT_EQ(Eval("cls"), "nil") << use;
        EXPECT_EQ(Eval("Z.ClassRegistry:GetInstance():FindClass('Test::Fleeting')"), "nil") << use;
        Check("for _, a in ipairs(made) do if alive(a) then a:delete() end end; made = {}; collectgarbage()");
    }
}

// The tree is as deep as the walks can go on any build: a deeper one is
// refused where it would be made, with the script's error.
TEST_F(BusyHoldTest, ATreeDeeperThanTheLimitIsRefused)
{
    Check("root = Z.Actor:new(); root.compound = true; local last = root; for i = 2, "
        + std::to_string(Actor::MAX_TREE_DEPTH)
        + " do local a = Z.Actor:new(); a.compound = true; last.actors:Add(a); last = a end; deepest = last");
    EXPECT_EQ(Eval("root:FindChild('x', true)"), "nil");
    EXPECT_THAT(ErrorOf("deepest.actors:Add(Z.Actor())"), testing::HasSubstr("deeper than"));
    // A subtree of two levels at the depth limit's last level but one.
    Check("pair = Z.Actor:new(); pair.compound = true; pair.actors:Add(Z.Actor:new())");
    EXPECT_THAT(ErrorOf("deepest.parent.actors:Insert(0, pair)"), testing::HasSubstr("deeper than"));
    Check("holder = Z.Actor:new(); holder.compound = true; holder.actors:Add(pair)");
    EXPECT_THAT(ErrorOf("deepest.parent:AdoptChildren(holder)"), testing::HasSubstr("deeper than"));
    ExpectValues({ { "pair.parent == holder", "true" }, { "deepest.actors.count", "0" } });
    Check("root:delete(); holder:delete()");
}

// Copying a tree lets a copied child's script class change the source: the
// copy goes on with what the source holds at each step, and the child being
// copied outlives its deletion until its copy is made.
TEST_F(BusyHoldTest, AnAssignFollowsASourceItsCopiesChange)
{
    Check("registry = Z.ClassRegistry:GetInstance()"
          "; shrinker = Z.Lua__ClassInfo:new('Test::Shrinker', registry:FindClass('Zobrel::Actor'))"
          "; shrinker:tolua__set_instance({ CreateInstance = function()"
          "    if source.actors.count > 0 then source.actors:Clear() end; return Z.Actor:new() end })"
          "; source = Z.Actor:new(); source.compound = true"
          "; local first = Z.Actor:new(); first:OverrideClassInfo(shrinker); source.actors:Add(first)"
          "; source.actors:Add(Z.Actor:new()); source.actors:Add(Z.Actor:new())"
          "; target = Z.Actor:new(); target.compound = true; target.actors:Add(Z.Actor:new())");
    Check("target:AssignRecursive(source)");
    ExpectValues({ { "source.actors.count", "0" }, { "target.actors.count", "1" } });
    Check("source:delete(); target:delete(); shrinker:delete()");
}

// A hit test by contents walks the children it tests: a grandchild's script
// test deleting the child being walked (or the graphic tested) leaves the
// walk with live graphics, and it goes on to the plain graphic that is hit.
TEST_F(BusyHoldTest, AHitTestByContentsOutlivesTheDeletionOfWhatItWalks)
{
    for (const char* doomed : { "middle", "top" }) {
        Check(std::string("function alive(x) return (pcall(function() return x.name end)) end"
                          "; top, middle = Z.Graphic:new(), Z.Graphic:new()"
                          "; for _, g in ipairs({ top, middle }) do"
                          "    g.compound = true; g.size = Z.Vector2(200, 200); g.hitTestMethod = 1 end"
                          "; tester = Z.Lua__Graphic:new(); tester:tolua__set_instance({ HitTestInContext = function()"
                          "    if alive(")
            + doomed + ") then " + doomed
            + ":delete() end; collectgarbage('collect'); return false end })"
              "; middle.actors:Add(tester); middle.actors:Add(Z.Graphic:new()); top.actors:Add(middle); top:Update(0)");
        EXPECT_EQ(Eval("top:HitTest(Z.Vector2(10, 10))"), "true") << doomed;
        Check("if alive(top) then top:delete() end");
        EXPECT_EQ(Actor::GetLiveActorCount(), 0) << doomed;
    }
}

// A control's focus and state callbacks may run scripts of its skin, here
// its own children, that delete the control: the focus manager and the
// control's own state change hold it until they are done with it.
class ControlBusyHoldTest : public BusyHoldTest {
protected:
    void SetUp() override
    {
        BusyHoldTest::SetUp();
        RegisterActorClasses();
        SceneServices::SetFocusService(&focus);
        Check("root = Z.Scene:new(); holder = Z.Graphic:new(); holder.compound = true; root.actors:Add(holder)"
              "; other = Z.Button:new(); other.position = Z.Vector2(200, 0); other.size = Z.Vector2(100, 40)"
              "; other.actors:Add(Z.Actor:new()); root.actors:Add(other); root:Update(0)");
        focus.SetRootScene(Global<Scene>("root"));
    }

    void TearDown() override
    {
        Check("root:delete()");
        focus.SetRootScene(nullptr);
        SceneServices::SetFocusService(nullptr);
        BusyHoldTest::TearDown();
    }

    // `control` in `holder`, skinned by its children: a compound actor
    // (named as a slider's thumb) with a script actor that deletes `control`
    // from the zero-length update a state change plays once `armed`.
    void MakeControl(const std::string& made)
    {
        Check("control = " + made
            + "; control.size = Z.Vector2(100, 40)"
              "; local skin = Z.Actor:new(); skin.compound = true; skin.name = 'SliderThumb'"
              "; for _, a in ipairs({ control, skin }) do"
              "    a.markers:Create('Normal', 0, 1); a.markers:Create('Focus', 1, 1) end"
              "; local killer = Z.Lua__Actor:new(); killer:tolua__set_instance({ Update = function(self, dt)"
              "    if armed and dt == 0 then armed = false; local c = control; control = nil; c:delete()"
              "    collectgarbage('collect') end end })"
              "; skin.actors:Add(killer); control.actors:Add(skin); holder.actors:Add(control); root:Update(0)");
    }

    FocusManager focus;
};

TEST_F(ControlBusyHoldTest, AControlDeletedByItsOwnStateChangeLivesUntilTheChangeIsDone)
{
    struct Case {
        const char* action;
        bool updateFocus;
        const char* otherFocused;
    };
    const Case cases[] = {
        { "control:SetFocus(); armed = true; other:SetFocus()", false, "true" },
        { "armed = true; control:SetFocus()", false, "false" },
        { "control:SetFocus(); armed = true; holder.visible = false", true, "false" },
        { "armed = true; control:PlayAnimation('Focus')", false, "false" },
    };
    for (const char* made : { "Z.Button:new()", "Z.Slider:new()" }) {
        for (const Case& test : cases) {
            MakeControl(made);
            Check(test.action);
            if (test.updateFocus)
                focus.Update(10);
            const std::string label = std::string(made) + " " + test.action;
            ExpectValues({ { "control", "nil" }, { "armed", "false" }, { "other:HasFocus()", test.otherFocused } });
            EXPECT_EQ(Actor::GetLiveActorCount(), 4) << label;
            Check("if control then control:delete() end; holder.visible = true; other:KillFocus()");
        }
    }
}

// Each walk is bounded by the tree depth, but a script called back from
// inside one may start another on the same tree, and a coroutine starts
// Lua's own count of nested calls afresh: the nesting ends in the script's
// error, whichever build's frames fill the stack first.
TEST_F(BusyHoldTest, WalksStartedAgainFromInsideThemselvesEndInTheScriptsError)
{
    Check("root = Z.Actor:new(); root.compound = true; local last = root; for i = 2, "
        + std::to_string(Actor::MAX_TREE_DEPTH - 1)
        + " do local a = Z.Actor:new(); a.compound = true; last.actors:Add(a); last = a end; bottom = last"
          "; again = 0");
    const struct {
        const char* name;
        const char* leaf;
        const char* start;
    } cases[] = {
        { "dump from a property getter",
            "local class = Z.Lua__ClassInfo:new('Test::Redumping', Z.ClassRegistry:GetInstance():FindClass('Zobrel::Actor'))"
            "; class:tolua__set_instance({ CreateInstance = function() return Z.Actor:new() end })"
            "; local probe = Z.Lua__StringPropertyInfo:new('Probe', class, 0)"
            "; probe:tolua__set_instance({ SetValue = function() end, GetValue = function()"
            "    again = again + 1; Z.DumpObject(root); return 'x' end })"
            "; class:RegisterProperty(probe); leaf = Z.Actor:new(); leaf:OverrideClassInfo(class)",
            "Z.DumpObject(root)" },
        { "update from an update",
            "leaf = Z.Lua__Actor:new()"
            "; leaf:tolua__set_instance({ Update = function() again = again + 1; root:Update(0) end })",
            "root:Update(0)" },
        { "update from an update in a coroutine of its own",
            "leaf = Z.Lua__Actor:new(); leaf:tolua__set_instance({ Update = function()"
            "    again = again + 1; local ok, e = coroutine.resume(coroutine.create(function() root:Update(0) end))"
            "    if not ok then error(e, 0) end end })",
            "root:Update(0)" },
    };
    for (const auto& c : cases) {
        Check(std::string(c.leaf) + "; bottom.actors:Add(leaf); again = 0");
        EXPECT_THAT(ErrorOf(c.start), testing::HasSubstr("overflow")) << c.name;
        EXPECT_GT(std::stoi(Eval("again")), 1) << c.name;
        Check("leaf:delete(); leaf = nil; collectgarbage()");
    }
    Check("root:delete()");
}

} // namespace
} // namespace BindingsTest
