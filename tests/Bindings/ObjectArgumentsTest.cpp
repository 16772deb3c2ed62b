#include "tests/Bindings/BindingFixture.h"

#include "tests/Bindings/BindingTestClasses.h"

#include <gmock/gmock.h>

namespace BindingsTest {
namespace {

// Object arguments that the engine operation would follow are script
// errors naming the member and the argument; those the engine copes
// without still take nil. "g" is a dial with an animator "an".
class ObjectArgumentsTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        RegisterDialClasses();
        Check("g = Z.ClassRegistry:GetInstance():CreateObject('Test::FineDial'); an = g.animators:Create('Angle')"
              "; a = Z.Actor(); v = Z.Vector2()");
    }
    void TearDown() override
    {
        Run("g:delete()");
        BindingTest::TearDown();
    }
};

TEST_F(ObjectArgumentsTest, MissingObjectsTheEngineWouldUseAreScriptErrors)
{
    const ScriptCase errors[] = {
        { "a:AdoptChildren(nil)", "bad argument #2 to 'AdoptChildren' (Zobrel::Actor expected, got nil)" },
        { "a:AdoptChildren(false)", "bad argument #2 to 'AdoptChildren' (Zobrel::Actor expected, got boolean)" },
        { "a:AdoptChildren()", "bad argument #2 to 'AdoptChildren' (Zobrel::Actor expected, got no value)" },
        { "a:Assign(nil)", "bad argument #2 to 'Assign' (Zobrel::Actor expected, got nil)" },
        { "a:AssignRecursive(3)", "bad argument #2 to 'AssignRecursive' (Zobrel::Actor expected, got number)" },
        { "Z.Lua__Actor():Actor__Assign(nil)", "bad argument #2 to 'Actor__Assign' (Zobrel::Actor expected, got nil)" },
        { "Z.Object():OverrideClassInfo(nil)",
            "bad argument #2 to 'OverrideClassInfo' (Zobrel::ClassInfo expected, got nil)" },
        { "Z.ModelView():DeleteNode(nil)", "bad argument #2 to 'DeleteNode' (Zobrel::PODNode expected, got nil)" },
        { "Z.ModelView():DuplicateNode(nil)", "bad argument #2 to 'DuplicateNode' (Zobrel::PODNode expected, got nil)" },
        { "Z.ModelView():IndexOfNode(nil)", "bad argument #2 to 'IndexOfNode' (Zobrel::PODNode expected, got nil)" },
        { "Z.ModelView():GetNodeName(nil)", "bad argument #2 to 'GetNodeName' (Zobrel::PODNode expected, got nil)" },
        { "an:Apply(nil, 0)", "bad argument #2 to 'Apply' (Zobrel::Object expected, got nil)" },
        { "an:Capture(nil, 0)", "bad argument #2 to 'Capture' (Zobrel::Object expected, got nil)" },
        { "an:Capture(nil, 0, 1)", "bad argument #2 to 'Capture' (Zobrel::Object expected, got nil)" },
        { "g.animators:Set('Angle', nil)", "bad argument #3 to 'Set' (Zobrel::Animator expected, got nil)" },
        { "Z.ObjectCollectionInfo('c'):GetCollection(nil)",
            "bad argument #2 to 'GetCollection' (Zobrel::Object expected, got nil)" },
        { "a.markers:FindInsertionPlace(nil)",
            "bad argument #2 to 'FindInsertionPlace' (Zobrel::Marker expected, got nil)" },
        { "Z.ClassInfo('Test::Bare', nil):RegisterCollection(nil)",
            "bad argument #2 to 'RegisterCollection' (Zobrel::CollectionInfo expected, got nil)" },
        { "Z.DumpObject(nil)", "bad argument #1 to 'DumpObject' (Zobrel::Object expected, got nil)" },
        { "Z.SaveApplicationData()", "bad argument #1 to 'SaveApplicationData' (Zobrel::Object expected, got no value)" },
        { "Z.LoadSceneFromFile(nil, 'scene.txt')",
            "bad argument #1 to 'LoadSceneFromFile' (Zobrel::Actor expected, got nil)" },
        { "Z.CalcActorActualExtent(nil, true)",
            "bad argument #1 to 'CalcActorActualExtent' (Zobrel::Actor expected, got nil)" },
        { "Z.CalcGraphicRelativeBasis(Z.Image(), nil, v, v)",
            "bad argument #2 to 'CalcGraphicRelativeBasis' (Zobrel::Actor expected, got nil)" },
    };
    for (const ScriptCase& error : errors)
        EXPECT_EQ(ErrorOf(error.expression), error.expected) << error.expression;
    // The refused object keeps its class.
    Check("o = Z.Object(); pcall(o.OverrideClassInfo, o, nil)");
    ExpectValues({ { "o.className", "Zobrel::Object" }, { "Z.DumpObject(o) ~= ''", "true" } });
}

TEST_F(ObjectArgumentsTest, ObjectsOfAnotherClassAreScriptErrorsToo)
{
    EXPECT_EQ(ErrorOf("a:AdoptChildren(Z.Object())"),
        "bad argument #2 to 'AdoptChildren' (Zobrel::Actor expected, got userdata)");
    EXPECT_EQ(ErrorOf("a.parent = Z.Object()"), "bad argument #2 to 'parent' (Zobrel::Actor expected, got userdata)");
}

TEST_F(ObjectArgumentsTest, AnEngineObjectIsSeenOnlyAsAClassItHas)
{
    // Seen as a class it does not have, the object would be used as one.
    Check("b = Z.Button(); scripted = Z.Lua__Actor()");
    ExpectValues({
        { "tolua.cast(Z.Object(), 'Zobrel::Actor')", "nil" },
        { "tolua.cast(Z.StringVector(), 'Zobrel::Actor')", "nil" },
        { "tolua.cast(Z.Object(), 'Zobrel::StringVector')", "nil" },
        { "tolua.cast(Z.Object(), 'Zobrel::Lua__Object')", "nil" },
        { "tolua.cast(Z.Actor(), 'Zobrel::Lua__Actor')", "nil" },
        { "tolua.cast(b, 'Zobrel::Scene')", "nil" },
        { "tolua.cast(b, 'Zobrel::Actor') == b", "true" },
        { "tolua.cast(b, 'Zobrel::Button') == b", "true" },
        { "tolua.cast(scripted, 'Zobrel::Actor') == scripted", "true" },
        { "tolua.type(tolua.cast(scripted, 'Zobrel::Lua__Actor'))", "Zobrel::Lua__Actor" },
    });
    Check("b:delete()");
    EXPECT_THAT(ErrorOf("local seen = tolua.cast(b, 'Zobrel::Actor')"), testing::StartsWith("Attempt to access destroyed"));
}

TEST_F(ObjectArgumentsTest, ParametersTheEngineTakesNilForStillTakeIt)
{
    Check("a.parent = nil"
          "; Z.Image():SetCursor(0, nil)"
          "; objects = Z.ObjectCollection(); objects:Add(nil); objects:Put(0, nil); objects:Insert(0, nil)"
          "; a.compound = true; children = a.actors; children:Add(nil)"
          "; g.animators:Add(nil)"
          "; record = Z.ClassInfo('Test::Orphan', nil); unrelated = record:IsKindOf(nil)"
          "; Z.Scene():OnButtonClick(nil)"
          "; Z.Lua__IntPropertyInfo('n', nil, 0)");
    ExpectValues({
        { "a.parent", "nil" },
        { "objects.count", "2" },
        { "children.count", "1" },
        { "record.baseClassInfo", "nil" },
        { "unrelated", "false" },
    });
    // Remove and Extract of nil are by index 0.
    Check("objects:Remove(nil); objects:Extract(nil)");
    EXPECT_EQ(Eval("objects.count"), "0");
}

} // namespace
} // namespace BindingsTest
