#include "tests/Bindings/BindingFixture.h"

#include "tests/Bindings/BindingTestClasses.h"

#include "Common/Actors/ActorClasses.h"
#include "Common/Animation/AnimationClasses.h"
#include "Common/App/ScriptObjects.h"
#include "Common/Objects/ClassRegistry.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Scene/Actor.h"
#include "Common/Scene/SceneClasses.h"
#include "Common/Scene/Scene.h"
#include "Common/Scene/SceneServices.h"

#include <gmock/gmock.h>

namespace BindingsTest {
namespace {

// What the engine frees itself, or what is not on the heap at all, is not
// the script's to destroy.
class EngineOwnershipTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        RegisterDialClasses();
    }

    // Makes the scene the script's global of that name.
    void SetGlobalScene(const char* name, Zobrel::Scene& scene)
    {
        Zobrel::LuaPushObject(L, &scene, "Zobrel::Scene");
        lua_setglobal(L, name);
    }
};

// The object numbers in a refusal vary from run to run.
std::string WithoutObjectNumbers(std::string text)
{
    for (size_t at = text.find("(object "); at != std::string::npos; at = text.find("(object ", at + 1))
        text.replace(at + 8, text.find(')', at) - at - 8, "#");
    return text;
}

TEST_F(EngineOwnershipTest, EngineValuesRefuseDeleteAndTakeownership)
{
    Check("registry = Z.ClassRegistry:GetInstance(); dial = registry:FindClass('Test::Dial')"
          "; a = Z.Actor(); children = a.actors");
    const ScriptCase refusals[] = {
        { "dial:delete()", "delete: the engine owns this Zobrel::ClassInfo" },
        { "tolua.takeownership(dial)", "takeownership: the engine owns this Zobrel::ClassInfo" },
        { "tolua.takeownership(registry)", "takeownership: the engine owns this Zobrel::ClassRegistry" },
        { "tolua.takeownership(a.animators)", "takeownership: the engine owns this Zobrel::AnimatorCollection" },
        { "tolua.takeownership(children)", "takeownership: the engine owns this Zobrel::ActorCollection" },
        { "tolua.takeownership(dial:FindProperty('Angle'))", "takeownership: the engine owns this Zobrel::PropertyInfo" },
        // Seen under a class that has a collector, a record is still the engine's.
        { "tolua.takeownership(tolua.cast(dial:FindProperty('Angle'), 'Zobrel::FloatPropertyInfo'))",
            "takeownership: the engine owns this Zobrel::FloatPropertyInfo" },
    };
    for (const ScriptCase& refusal : refusals)
        EXPECT_EQ(ErrorOf(refusal.expression), refusal.expected) << refusal.expression;
    CollectGarbage();
    EXPECT_EQ(Eval("dial.className"), "Test::Dial");
    EXPECT_EQ(Eval("children.count"), "0");
}

TEST_F(EngineOwnershipTest, AMarkerBelongsToTheListItIsIn)
{
    // The list frees its markers, and a marker does not leave it when
    // destroyed: it has to be taken out first.
    Check("a = Z.Actor(); a.name = 'timeline'; m = Z.Marker:new(); a.markers:Add(m)");
    // Nor does the list give it up: its hooks and look-ups read every marker
    // it holds, which a script could otherwise delete under it.
    EXPECT_EQ(ErrorOf("a.markers.ownsObjects = false"), "ownsObjects: the markers of 'timeline' always own what they hold");
    EXPECT_EQ(Eval("a.markers.ownsObjects"), "true");
    EXPECT_EQ(ErrorOf("m:delete()"), "delete: the engine owns this Zobrel::Marker");
    EXPECT_EQ(ErrorOf("tolua.takeownership(m)"), "takeownership: the engine owns this Zobrel::Marker");
    Check("a.markers:Extract(m); m:delete(); a = nil");
    CollectGarbage();
}

TEST_F(EngineOwnershipTest, AnItemBelongsToTheOwningCollectionThatHoldsIt)
{
    // An owning collection frees its items when it drops them: a script that
    // freed one as well would free it twice.
    Check("owning = Z.ObjectCollection(); o = Z.Object:new(); owning:Add(o)"
          "; g = Z.ClassRegistry:GetInstance():CreateObject('Test::Dial'); an = g.animators:Create('Angle')");
    const ScriptCase refusals[] = {
        { "o:delete()", "delete: the engine owns this Zobrel::Object" },
        { "tolua.takeownership(o)", "takeownership: the engine owns this Zobrel::Object" },
        { "tolua.takeownership(an)", "takeownership: the engine owns this Zobrel::Animator" },
        { "g.animators.ownsObjects = false", "ownsObjects: the animators of a Test::Dial always own what they hold" },
    };
    for (const ScriptCase& refusal : refusals)
        EXPECT_EQ(ErrorOf(refusal.expression), refusal.expected) << refusal.expression;
    // Taken out, or held by a collection that does not own it, it is the
    // script's again.
    Check("owning:Extract(o); o:delete()"
          "; plain = Z.ObjectCollection(false); p = Z.Object:new(); plain:Add(p); plain:Clear(); p:delete()");
    // An object Lua owned and an owning collection took is the collection's:
    // the collector leaves it alone.
    Check("owning:Add(Z.Object()); owning:Add(Z.Object:new_local())");
    CollectGarbage();
    EXPECT_EQ(Eval("owning.count"), "2");
    Check("owning:Clear(); owning = nil; g:delete()");
    CollectGarbage();
}

// One owner at a time: whatever an owner holds (the application's scenes,
// an owning collection, a marker or animator list, a parent) is refused by
// every other owner with a script error naming it and its owner, and stays
// where it is.
TEST_F(EngineOwnershipTest, AnObjectWithAnOwnerIsRefusedByEveryOtherOwner)
{
    Zobrel::Scene root;
    Zobrel::Scene skin;
    Zobrel::SceneServices::SetRootScene(&root);
    Zobrel::SceneServices::SetSkinScene(&skin);
    SetGlobalScene("root", root);
    SetGlobalScene("skin", skin);
    Check("holder = Z.Actor:new(); holder.compound = true; holder.actors.count = 1; holder.name = 'holder'"
          "; parent = Z.Actor:new(); parent.compound = true; parent.name = 'box'"
          "; child = Z.Actor:new(); parent.actors:Add(child)"
          "; owning = Z.ObjectCollection(); o = Z.Object:new(); owning:Add(o); other = Z.ObjectCollection()"
          "; a = Z.Actor:new(); a.name = 'timeline'; m = Z.Marker:new(); a.markers:Add(m); b = Z.Actor:new()"
          "; registry = Z.ClassRegistry:GetInstance(); d = registry:CreateObject('Test::Dial')"
          "; e = registry:CreateObject('Test::Dial'); an = d.animators:Create('Angle')"
          "; plain = Z.ObjectCollection(false); plain:Add(o)");
    const ScriptCase refusals[] = {
        { "holder.actors:Add(root)", "Add: Zobrel::Scene (object #) already has an owner: the application's root scene" },
        { "holder.actors:Insert(0, skin)",
            "Insert: Zobrel::Scene (object #) already has an owner: the application's skin scene" },
        { "holder.actors:Put(0, root)", "Put: Zobrel::Scene (object #) already has an owner: the application's root scene" },
        { "holder.actors:Add(child)",
            "Add: Actor already in collection: Zobrel::Actor (object #) already has an owner: the actors of 'box'" },
        { "owning:Add(o)", "Add: Zobrel::Object (object #) already has an owner: an object collection" },
        { "other:Add(root)", "Add: Zobrel::Scene (object #) already has an owner: the application's root scene" },
        { "other:Insert(0, m)", "Insert: Zobrel::Marker (object #) already has an owner: the markers of 'timeline'" },
        { "other:Add(child)", "Add: Zobrel::Actor (object #) already has an owner: the actors of 'box'" },
        { "b.markers:Add(m)", "Add: Zobrel::Marker (object #) already has an owner: the markers of 'timeline'" },
        { "e.animators:Add(an)", "Add: Zobrel::TypedAnimator<float> (object #) already has an owner: the animators of a Test::Dial" },
        { "e.animators:Set('Angle', an)",
            "Set: Zobrel::TypedAnimator<float> (object #) already has an owner: the animators of a Test::Dial" },
        { "plain.ownsObjects = true", "ownsObjects: Zobrel::Object (object #) already has an owner: an object collection" },
    };
    for (const ScriptCase& refusal : refusals)
        EXPECT_EQ(WithoutObjectNumbers(ErrorOf(refusal.expression)), refusal.expected) << refusal.expression;
    // Each is still where it was, and goes with its owner once.
    ExpectValues({ { "holder.actors:Get(0)", "nil" }, { "owning.count", "1" }, { "other.count", "0" },
        { "b.markers.count", "0" }, { "e.animators.count", "0" }, { "rawequal(child.parent, parent)", "true" } });
    Check("holder:delete(); parent:delete(); a:delete(); b:delete(); d:delete(); e:delete(); plain:Clear()"
          "; owning:Clear(); other = nil; owning = nil");
    CollectGarbage();
    EXPECT_NE(root.GetObjectId(), 0);
    EXPECT_TRUE(root.GetOwnerRecord().IsEngineHeld());
    Zobrel::SceneServices::SetRootScene(nullptr);
    Zobrel::SceneServices::SetSkinScene(nullptr);
    EXPECT_FALSE(root.GetOwnerRecord().HasOwner());
}

// What a script class's CreateInstance returns, the engine owns and frees:
// it must be a new object nobody owns. The engine deletes the instances it
// made for itself only while it still holds them.
TEST_F(EngineOwnershipTest, CreateInstanceMustReturnANewObjectNobodyOwns)
{
    Zobrel::Scene root;
    Zobrel::SceneServices::SetRootScene(&root);
    SetGlobalScene("root", root);
    Check("registry = Z.ClassRegistry:GetInstance(); owning = Z.ObjectCollection(); held = Z.Object:new()"
          "; owning:Add(held); cls = Z.Lua__ClassInfo:new('Test::Made', registry:FindClass('Zobrel::Object'))"
          "; cls:tolua__set_instance({ CreateInstance = function() return result end })"
          "; o = Z.Object:new(); o:OverrideClassInfo(cls)");
    const ScriptCase refusals[] = {
        { "result = held; registry:CreateObject('Test::Made')",
            "CreateInstance of 'Test::Made' must return a new object that nobody owns; Zobrel::Object "
            "(object #) already has an owner: an object collection" },
        { "result = root; Z.DumpObject(o)",
            "CreateInstance of 'Test::Made' must return a new object that nobody owns; Zobrel::Scene "
            "(object #) already has an owner: the application's root scene" },
        { "result = Z.Object(); Z.DumpObject(o)",
            "CreateInstance of 'Test::Made' must return a new object that nobody owns; Zobrel::Object "
            "(object #) already has an owner: a script value" },
    };
    for (const ScriptCase& refusal : refusals)
        EXPECT_EQ(WithoutObjectNumbers(ErrorOf(refusal.expression)), refusal.expected) << refusal.expression;
    // The engine reads the class's properties from what it gets: an object
    // of another kind would be read past its end.
    Check("dial = Z.Lua__ClassInfo:new('Test::MadeDial', registry:FindClass('Test::Dial')); plain = Z.Object:new()"
          "; dial:tolua__set_instance({ CreateInstance = function() return plain end })"
          "; d = registry:CreateObject('Test::Dial'); d:OverrideClassInfo(dial)");
    EXPECT_EQ(WithoutObjectNumbers(ErrorOf("Z.DumpObject(d)")),
        "CreateInstance of 'Test::MadeDial' must return an object of its class; Zobrel::Object (object #) is "
        "no Test::Dial");
    Check("d:delete(); plain:delete(); dial:delete()");
    CollectGarbage();
    ExpectValues({ { "owning.count", "1" }, { "held.className", "Zobrel::Object" } });
    EXPECT_NE(root.GetObjectId(), 0);
    // A new object is the engine's to free; one the script is still given
    // is nobody's afterwards, and the script may delete it.
    Check("result = nil; cls:tolua__set_instance({ CreateInstance = function()"
          " made = Z.Object:new(); made:OverrideClassInfo(cls); return made end })"
          "; Z.DumpObject(o); made = registry:CreateObject('Test::Made'); made:delete(); o:delete()");
    Check("owning:Clear(); owning = nil; cls:delete()");
    CollectGarbage();
    Zobrel::SceneServices::SetRootScene(nullptr);
}

// An object takes only its own engine class, or a script class derived from
// it: another class's properties would be written into it.
TEST_F(EngineOwnershipTest, AnObjectTakesOnlyItsOwnClassOrAScriptClassOfIt)
{
    Check("registry = Z.ClassRegistry:GetInstance(); dial = registry:FindClass('Test::Dial')"
          "; fine = registry:FindClass('Test::FineDial'); d = registry:CreateObject('Test::Dial')"
          "; ofDial = Z.Lua__ClassInfo:new('Test::OfDial', dial); ofFine = Z.Lua__ClassInfo:new('Test::OfFine', fine)"
          "; deeper = Z.Lua__ClassInfo:new('Test::Deeper', ofDial)");
    const ScriptCase refusals[] = {
        { "d:OverrideClassInfo(fine)", "OverrideClassInfo: a Test::Dial can't take the class Test::FineDial" },
        { "d:OverrideClassInfo(ofFine)", "OverrideClassInfo: a Test::Dial can't take the class Test::OfFine" },
        { "d:OverrideClassInfo(registry:FindClass('Zobrel::Object'))",
            "OverrideClassInfo: a Test::Dial can't take the class Zobrel::Object" },
    };
    for (const ScriptCase& refusal : refusals)
        EXPECT_EQ(ErrorOf(refusal.expression), refusal.expected) << refusal.expression;
    Check("d:OverrideClassInfo(deeper); d:OverrideClassInfo(ofDial); d:OverrideClassInfo(dial)");
    EXPECT_EQ(Eval("d.className"), "Test::Dial");
    Check("d:delete(); deeper:delete(); ofDial:delete(); ofFine:delete()");
}

// A record has one owner: a class that holds it already keeps it alone.
TEST_F(EngineOwnershipTest, ARecordBelongsToOneClass)
{
    Check("first = Z.ClassInfo:new('Test::First', nil); second = Z.ClassInfo:new('Test::Second', nil)"
          "; p = Z.Lua__IntPropertyInfo:new('n', first, 0); first:RegisterProperty(p)"
          "; c = Z.Lua__ObjectCollectionInfo:new('items'); first:RegisterCollection(c)");
    ExpectValues({
        { "select(2, pcall(second.RegisterProperty, second, p))",
            "RegisterProperty: the record 'n' already has an owner: a class" },
        { "select(2, pcall(first.RegisterProperty, first, p))",
            "RegisterProperty: the record 'n' already has an owner: a class" },
        { "select(2, pcall(second.RegisterProperty, second, Z.ClassRegistry:GetInstance():FindClass('Test::Dial'):FindProperty('Angle')))",
            "RegisterProperty: the record 'Angle' already has an owner: a class" },
        { "select(2, pcall(second.RegisterCollection, second, c))",
            "RegisterCollection: the record 'items' already has an owner: a class" },
    });
    Check("second:delete(); first:delete()");
    CollectGarbage();
}

// A record serves the objects of its class: a class takes it only as its
// own or as one of a base. (Two classes each holding the other's record
// would also keep each other alive for good once deleted.)
TEST_F(EngineOwnershipTest, AClassTakesOnlyARecordOfItselfOrOfABase)
{
    Check("base = Z.ClassInfo:new('Test::Base', nil); derived = Z.Lua__ClassInfo:new('Test::Derived', base)"
          "; other = Z.ClassInfo:new('Test::Other', nil)"
          "; ofBase = Z.Lua__IntPropertyInfo:new('b', base, 0); ofDerived = Z.Lua__IntPropertyInfo:new('d', derived, 0)"
          "; ofNone = Z.Lua__IntPropertyInfo:new('n', nil, 0)");
    ExpectValues({
        { "select(2, pcall(base.RegisterProperty, base, ofDerived))",
            "RegisterProperty: the record 'd' is for Test::Derived objects, and a Test::Base is not one" },
        { "select(2, pcall(other.RegisterProperty, other, ofBase))",
            "RegisterProperty: the record 'b' is for Test::Base objects, and a Test::Other is not one" },
    });
    Check("derived:RegisterProperty(ofBase); derived:RegisterProperty(ofDerived); other:RegisterProperty(ofNone)"
          "; derived:delete(); base:delete(); other:delete()");
    EXPECT_EQ(Eval("(pcall(function() return ofBase.name end))"), "false");
    CollectGarbage();
}

// A collector is its class's and Lua's: called by hand on anything else
// (the root scene, an object a collection holds, an object of another
// class), it leaves it alone.
TEST_F(EngineOwnershipTest, ACollectorFreesOnlyWhatLuaOwnsAsItsClass)
{
    Zobrel::Scene root;
    Zobrel::SceneServices::SetRootScene(&root);
    SetGlobalScene("root", root);
    Check("owning = Z.ObjectCollection(); held = Z.Object:new(); owning:Add(held); mine = Z.Actor()"
          "; plain = Z.Object:new(); v = Z.Vector2(1, 2)"
          "; collect = rawget(Z.Actor, '.collector'); marker = rawget(Z.Marker, '.collector')"
          "; collect(root); collect(held); marker(mine); collect(plain); collect(v); marker(root)");
    ExpectValues({ { "root.className", "Zobrel::Scene" }, { "held.className", "Zobrel::Object" },
        { "mine.className", "Zobrel::Actor" }, { "plain.className", "Zobrel::Object" }, { "v.x", "1" } });
    // As what it is, Lua's own goes.
    Check("collect(mine)");
    EXPECT_THAT(ErrorOf("return mine.className"), testing::StartsWith("Attempt to access destroyed"));
    Check("owning:Clear(); plain:delete()");
    CollectGarbage();
    EXPECT_NE(root.GetObjectId(), 0);
    Zobrel::SceneServices::SetRootScene(nullptr);
}

TEST_F(EngineOwnershipTest, AValueSeenAsAnotherClassIsNotTheScriptsToDestroy)
{
    // Destroyed as what it was cast to, it would be freed as something it is
    // not: only the class a script made it as, or Lua took it as, will do.
    Check("registry = Z.ClassRegistry:GetInstance(); o = Z.Object:new(); made = Z.StringVector:new()"
          "; owned = Z.StringVector(); record = Z.Lua__IntPropertyInfo:new('n', nil, 0)");
    // Seen as a class they are not, they are nothing.
    ExpectValues({
        { "tolua.cast(registry, 'Zobrel::StringVector')", "nil" },
        { "tolua.cast(made, 'Zobrel::ApplicationListener')", "nil" },
        { "tolua.cast(made, 'Zobrel::ObjectCollection')", "nil" },
        { "tolua.cast(owned, 'Zobrel::ObjectCollection')", "nil" },
        { "tolua.cast(record, 'Zobrel::ClassInfo')", "nil" },
        // A record found under its base is seen as the class it has only.
        { "tolua.cast(registry:FindClass('Test::Dial'):FindProperty('Angle'), 'Zobrel::IntPropertyInfo')", "nil" },
        { "tolua.type(tolua.cast(registry:FindClass('Test::Dial'):FindProperty('Angle'), 'Zobrel::FloatPropertyInfo'))",
            "Zobrel::FloatPropertyInfo" },
    });
    CollectGarbage();
    // As what they are, they are the script's.
    Check("tolua.takeownership(made); made = nil; tolua.takeownership(owned); tolua.takeownership(record); record = nil; owned = nil"
          "; tolua.takeownership(Z.StringVector:new()); o:delete()");
    CollectGarbage();
}

// Taken by Lua, an object is freed by its class's collector: one of a
// class that has none would be freed as raw memory, and one already freed
// would be freed again.
TEST_F(EngineOwnershipTest, TakeownershipNeedsALiveObjectAndACollector)
{
    Check("d = Z.ClassRegistry:GetInstance():CreateObject('Test::Dial')"
          "; p = Z.Actor:new(); p.compound = true; c = Z.Actor:new(); p.actors:Add(c); p:delete()");
    EXPECT_EQ(Eval("tolua.type(d)"), "Zobrel::AnimableObject"); // the nearest class scripts see
    EXPECT_EQ(ErrorOf("tolua.takeownership(d)"), "takeownership: Zobrel::AnimableObject has no collector");
    EXPECT_THAT(ErrorOf("tolua.takeownership(c)"), testing::StartsWith("Attempt to access destroyed Zobrel::Object"));
    Check("d:delete()");
    CollectGarbage();
    // A collector that runs inside the call (here at every allocation) may
    // free the object under it: Lua then owns nothing.
    Check("p = Z.Actor(); p.compound = true; c = Z.Actor:new(); p.actors:Add(c); p = nil"
          "; collectgarbage('setpause', 0); collectgarbage('setstepmul', 1000000)"
          "; ok = pcall(tolua.takeownership, c); collectgarbage('setpause', 200); collectgarbage('setstepmul', 200)");
    EXPECT_THAT(Eval("c.className"), testing::HasSubstr("Attempt to access destroyed Zobrel::Object"));
    CollectGarbage();
}

TEST_F(EngineOwnershipTest, ScriptsDestroyWhatTheyMadeOnce)
{
    Check("made = Z.ClassInfo:new('Test::Made', nil); made.metadata = 'm'; made:delete()"
          "; owned = Z.ClassInfo:new('Test::Owned', nil); tolua.takeownership(owned); owned = nil"
          "; o = Z.Object:new(); tolua.takeownership(o); o = nil"
          "; p = Z.Lua__IntPropertyInfo:new('n', nil, 0); tolua.takeownership(p); p = nil");
    CollectGarbage();
    EXPECT_EQ(Zobrel::ClassRegistry::GetInstance().FindClass("Test::Made"), nullptr);
    EXPECT_EQ(Zobrel::ClassRegistry::GetInstance().FindClass("Test::Owned"), nullptr);
    // The deleted record's script value names nothing any more.
    EXPECT_EQ(ErrorOf("made:delete()"), "Attempt to access a deleted Zobrel::ClassInfo");
    EXPECT_EQ(ErrorOf("return made.metadata"), "Attempt to access a deleted Zobrel::ClassInfo");
    // A record a class took over is the class's.
    Check("owner = Z.ClassInfo('Test::Owner', nil); record = Z.Lua__IntPropertyInfo('n', owner, 0)"
          "; owner:RegisterProperty(record)");
    EXPECT_EQ(ErrorOf("tolua.takeownership(record)"), "takeownership: the engine owns this Zobrel::Lua__IntPropertyInfo");
    // A record made later, wherever it lives, has a script value of its own.
    Check("later = Z.ClassInfo:new('Test::Later', nil); later.metadata = 'l'");
    EXPECT_EQ(Eval("later.metadata"), "l");
    Check("later:delete()");
}


// The engine hands what it works with for a while (a scene it reads, a copy
// it makes) to script code: the root's notifications, a target's Assign.
// Script classes here react through `take(x)`: by keeping x in the owning
// collection `keep` (mode 'take') or by raising an error (mode 'fail').
class EngineTemporaryTest : public EngineOwnershipTest {
protected:
    void SetUp() override
    {
        EngineOwnershipTest::SetUp();
        Zobrel::RegisterObjectClasses();
        Zobrel::RegisterAnimationClasses();
        Zobrel::RegisterSceneClasses();
        Zobrel::RegisterActorClasses();
        Check("keep = Z.ObjectCollection(); mode = nil; registry = Z.ClassRegistry:GetInstance()"
              "; function take(x)"
              "    if mode == 'take' and x then keep:Add(x) elseif mode == 'fail' then error('refused') end end"
              "; takesItself = Z.Lua__ClassInfo:new('Test::TakesItself', registry:FindClass('Zobrel::Graphic'))"
              "; takesItself:tolua__set_instance({ CreateInstance = function()"
              "    local g = Z.Lua__Graphic:new(); g:tolua__set_instance({ OnBasePathChanged = function() take(g) end })"
              "    g:OverrideClassInfo(takesItself); return g end })"
              "; takesCopy = Z.Lua__ClassInfo:new('Test::TakesCopy', registry:FindClass('Zobrel::Visual'))"
              "; takesCopy:tolua__set_instance({ CreateInstance = function()"
              "    local v = Z.Visual:new(); v:OverrideClassInfo(takesCopy); return v end })"
              "; local copied = Z.Lua__IntPropertyInfo:new('Copied', takesCopy, 0); takesCopy:RegisterProperty(copied)"
              "; copied:tolua__set_instance({ GetValue = function() return 0 end,"
              "    SetValue = function(self, object) take(object) end })"
              "; local s = Z.Scene:new(); s.actors:Add(Z.Actor:new())"
              "; Z.SaveStringToFile('scene.txt', Z.DumpObject(s)); s:delete()"
              "; local r = registry:CreateObject('Test::TakesItself')"
              "; Z.SaveStringToFile('rooted.txt', Z.DumpObject(r)); r:delete()");
    }

    void TearDown() override
    {
        Check("keep:Clear(); takesItself:delete(); takesCopy:delete()");
        CollectGarbage();
        Zobrel::Actor::DeleteKilledActors();
        EXPECT_EQ(Zobrel::Actor::GetLiveActorCount(), 0) << "a test leaks actors";
        EngineOwnershipTest::TearDown();
    }
};

// While the engine works with a temporary it owns it: a script that tries
// to keep it is refused with a script error, and the engine frees it after.
// Each path then works again once the script stops trying.
TEST_F(EngineTemporaryTest, AScriptCannotKeepWhatTheEngineWorksWith)
{
    Zobrel::Scene skin;
    Zobrel::SceneServices::SetSkinScene(&skin);
    SetGlobalScene("skin", skin);
    Check("target = Z.Lua__Scene:new(); target:tolua__set_instance({ Assign = function(self, source) take(source) end })"
          "; holder = Z.Actor:new(); holder.compound = true; holder.sourcePath = 'rooted.txt'"
          "; sized = Z.Graphic:new(); sized.sourcePath = 'rooted.txt'"
          "; assigned = Z.Lua__Actor:new(); assigned.compound = true"
          "; assigned:tolua__set_instance({ Assign = function(self, source) take(source) end })"
          "; visual = registry:CreateObject('Test::TakesCopy'); visual.name = 'Zobrel::Button'; skin.actors:Add(visual)");
    const ScriptCase cases[] = {
        { "Z.LoadSceneFromFile(target, 'scene.txt')", "already has an owner: a scene being loaded" },
        { "holder:LoadExternalAssets()", "already has an owner: a scene being loaded" },
        { "sized:GetDefaultSize()", "already has an owner: a scene being loaded" },
        { "local inner = Z.Actor:new(); assigned.actors:Add(inner); assigned:AssignRecursive(inner)",
            "already has an owner: a copy being assigned" },
        { "button = button or Z.Button:new(); button:Update(0)", "already has an owner: a copy being made" },
    };
    for (const ScriptCase& test : cases) {
        Check("mode = 'take'");
        EXPECT_THAT(ErrorOf(test.expression), testing::EndsWith(test.expected)) << test.expression;
        ASSERT_EQ(Eval("keep.count"), "0") << test.expression;
        Check("mode = nil");
        Check(test.expression);
    }
    Check("target:delete(); holder:delete(); sized:delete(); assigned:delete(); button:delete(); skin.actors:Clear()");
    Zobrel::SceneServices::SetSkinScene(nullptr);
}

// A source scene whose load a script error ended can be loaded again: the
// load in progress is forgotten on every way out.
TEST_F(EngineTemporaryTest, ASourceSceneLoadEndedByAScriptErrorCanBeLoadedAgain)
{
    Check("holder = Z.Actor:new(); holder.compound = true; holder.sourcePath = 'rooted.txt'; mode = 'fail'");
    EXPECT_THAT(ErrorOf("holder:LoadExternalAssets()"), testing::EndsWith("refused"));
    Check("mode = nil; holder:LoadExternalAssets(); holder:delete()");
}

} // namespace
} // namespace BindingsTest
