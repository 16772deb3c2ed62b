/*
 * Checks how the bindings treat object arguments. A missing or wrong-class object that the engine
 * operation would use is raised as a Lua argument error naming the member, the argument position
 * and the expected class, while parameters that accept nil still take it. It also covers
 * tolua.cast, which yields nil for any class the object lacks, and script tables that stand for a
 * bound value through their '.c_instance' field. The fixture registers the dial classes and makes
 * a dial `g` with an 'Angle' animator `an`, an actor `a` and a vector `v`. Only `g` is deleted
 * explicitly in teardown.
 */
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
        // The dial is made through the registry by class name, and its animator comes from its own
        // collection.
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
    // For methods, self is argument #1, so the first explicit argument is #2; free functions count
    // from #1. "no value" marks an omitted argument and "nil" an explicit one. Errors also cover
    // the scripted base-call form Actor__Assign and a collection method's third argument.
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
    // Each expression is printed with its failure, so a mismatch identifies the case.
    for (const ScriptCase& error : errors)
        EXPECT_EQ(ErrorOf(error.expression), error.expected) << error.expression;
    // The refused object keeps its class.
    Check("o = Z.Object(); pcall(o.OverrideClassInfo, o, nil)");
    ExpectValues({ { "o.className", "Zobrel::Object" }, { "Z.DumpObject(o) ~= ''", "true" } });
}

TEST_F(ObjectArgumentsTest, ObjectsOfAnotherClassAreScriptErrorsToo)
{
    // An object of the wrong class is reported as userdata, not as its class name.
    EXPECT_EQ(ErrorOf("a:AdoptChildren(Z.Object())"),
        "bad argument #2 to 'AdoptChildren' (Zobrel::Actor expected, got userdata)");
    // A property assignment is reported as argument #2 of a member named after the property.
    EXPECT_EQ(ErrorOf("a.parent = Z.Object()"), "bad argument #2 to 'parent' (Zobrel::Actor expected, got userdata)");
}

TEST_F(ObjectArgumentsTest, AnEngineObjectIsSeenOnlyAsAClassItHas)
{
    // Seen as a class it does not have, the object would be used as one.
    Check("b = Z.Button(); scripted = Z.Lua__Actor()");
    // Both a plain actor and an unrelated bound type fail to cast to each other's class. A button
    // casts to Actor and Button but not Scene. A scripted actor casts to its Lua__ class, while a
    // plain actor does not.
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
    // Once deleted, the object cannot be cast at all; the cast raises the destroyed-object error
    // instead of returning a pointer.
    EXPECT_THAT(ErrorOf("local seen = tolua.cast(b, 'Zobrel::Actor')"), testing::StartsWith("Attempt to access destroyed"));
}

TEST_F(ObjectArgumentsTest, ParametersTheEngineTakesNilForStillTakeIt)
{
    // Each call takes nil where the engine accepts it. On the collection, Add adds an empty slot,
    // Put replaces slot 0 with another empty slot, and Insert adds one more, leaving a count of 2.
    // A class record made with a nil base has no base, and IsKindOf(nil) answers false.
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

// A script table stands for the bound value in its ".c_instance" field
// (tolua.inherit), for every kind of argument and for self; it passes only
// where that value would. Any other value there is a script error naming
// the class expected, before the engine could use it as one.
TEST_F(ObjectArgumentsTest, TablesStandOnlyForTheValueTheyHold)
{
    // `gone` is deleted at once, so a table standing for it tests the destroyed-object path.
    // Forged builds a table holding only the '.c_instance' field.
    Check("world = b2World(v, true); body = world:CreateBody(b2BodyDef()); gone = Z.Actor:new(); gone:delete()"
          "; function Forged(inner) return { ['.c_instance'] = inner } end");
    // When the held value is userdata of another class, the error reports userdata. A number, a
    // nested table or a plain proxy reports the table itself. A forged self is reported as an
    // invalid 'self' rather than as an argument.
    const ScriptCase errors[] = {
        { "a:AdoptChildren(Forged(v))", "bad argument #2 to 'AdoptChildren' (Zobrel::Actor expected, got userdata)" },
        { "a:AdoptChildren(Forged(3))", "bad argument #2 to 'AdoptChildren' (Zobrel::Actor expected, got table)" },
        { "a:AdoptChildren(Forged(Forged(a)))",
            "bad argument #2 to 'AdoptChildren' (Zobrel::Actor expected, got table)" },
        { "a:AdoptChildren(Forged(newproxy()))",
            "bad argument #2 to 'AdoptChildren' (Zobrel::Actor expected, got table)" },
        { "a.parent = Forged(v)", "bad argument #2 to 'parent' (Zobrel::Actor expected, got userdata)" },
        { "Z.Actor.AdoptChildren(Forged(v), a)",
            "invalid 'self' to 'AdoptChildren' (Zobrel::Actor expected, got userdata)" },
        { "world:SetContactListener(Forged(v))",
            "bad argument #2 to 'SetContactListener' (b2ContactListener expected, got userdata)" },
        { "world:SetDestructionListener(Forged(1))",
            "bad argument #2 to 'SetDestructionListener' (b2DestructionListener expected, got table)" },
        { "world:QueryAABB(Forged(a), Z.Aabb2())",
            "bad argument #2 to 'QueryAABB' (b2QueryCallback expected, got userdata)" },
        { "world:DestroyBody(Forged(v))", "bad argument #2 to 'DestroyBody' (b2Body expected, got userdata)" },
        { "Z.DotProduct(Z.Vector3(), Forged(a))",
            "bad argument #2 to 'DotProduct' (Zobrel::Vector3 expected, got userdata)" },
    };
    for (const ScriptCase& error : errors)
        EXPECT_EQ(ErrorOf(error.expression), error.expected) << error.expression;
    // A table holding a deleted object raises the destroyed-object error instead of passing the
    // freed pointer on.
    EXPECT_THAT(ErrorOf("a:AdoptChildren(Forged(gone))"), testing::StartsWith("Attempt to access destroyed"));
    // Cast as what it holds, a table is nothing else; a collector frees only
    // what Lua owns as a value of its class (Lua collects userdata only).
    Check("mine = Z.Actor(); listener = Lua__b2ContactListener(); words = Z.StringVector(); words:push_back('w')"
          "; made = Z.StringVector:new()"
          "; rawget(Z.Actor, '.collector')(Forged(mine)); rawget(Z.Vector2, '.collector')(Forged(mine))"
          "; rawget(Lua__b2ContactListener, '.collector')(Forged(listener))"
          "; rawget(Z.StringVector, '.collector')(Forged(words)); rawget(Z.StringVector, '.collector')(made)"
          "; rawget(Z.Vector2, '.collector')(v); rawget(Z.StringVector, '.collector')(a)"
          "; rawget(Lua__b2ContactListener, '.collector')(words)");
    // Cast as what it holds, a forged table yields that value, and cast as any other class it
    // yields nil. Taking ownership of a forged table is refused.
    ExpectValues({
        { "tolua.cast(Forged(v), 'b2ContactListener')", "nil" },
        { "tolua.cast(Forged(v), 'Zobrel::Actor')", "nil" },
        { "tolua.cast(Forged(a), 'Zobrel::Actor') == a", "true" },
        { "tolua.cast(Forged(v), 'Zobrel::Vector2') == v", "true" },
        { "tolua.takeownership(Forged(a))", "false" },
        { "mine.className", "Zobrel::Actor" },
        { "a.className", "Zobrel::Actor" },
        { "words:size()", "1" },
        { "made:size()", "0" },
        { "v.x", "0" },
    });
    // `made` was never Lua-owned; handing it to Lua lets the collector free it later.
    Check("tolua.takeownership(made)");
    // The value itself passes wherever it would on its own.
    Check("standing = {}; tolua.inherit(standing, Z.Actor()); a:AdoptChildren(standing)"
          "; Z.Actor.AdoptChildren(standing, a); a.parent = nil"
          "; listening = {}; tolua.inherit(listening, Lua__b2ContactListener()); world:SetContactListener(listening)"
          "; world:Step(1 / 60, 1, 1); world:SetContactListener(nil)");
    // The forged vector passes as the real one: (1, 0, 0) · (2, 0, 0) = 2.
    ExpectValues({ { "Z.DotProduct(Z.Vector3(1, 0, 0), Forged(Z.Vector3(2, 0, 0)))", "2" } });
    Check("world:DestroyBody(Forged(body))");
    // The first DestroyBody through a forged table works; the second finds the body destroyed.
    EXPECT_THAT(ErrorOf("world:DestroyBody(Forged(body))"), testing::StartsWith("Attempt to access destroyed"));
}

} // namespace
} // namespace BindingsTest
