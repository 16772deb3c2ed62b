#include "tests/Bindings/BindingFixture.h"

#include "tests/Bindings/BindingTestClasses.h"

#include "Common/Objects/ClassRegistry.h"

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
};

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
    Check("a = Z.Actor(); m = Z.Marker:new(); a.markers:Add(m)");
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

} // namespace
} // namespace BindingsTest
