#include "Common/App/ScriptObjects.h"

#include "tests/Common/App/ScriptFixture.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <tolua++.h>

#include <memory>
#include <new>

namespace AppTest {
namespace {

using namespace Zobrel;

// Two bodies and the definitions of a revolute and a wheel joint between
// them: two joints of one size, whose memory Box2D hands from one to the
// other.
struct JointWorld {
    JointWorld()
    {
        b2BodyDef bodyDef;
        b2Body* a = world.CreateBody(&bodyDef);
        b2Body* b = world.CreateBody(&bodyDef);
        revolute.Initialize(a, b, b2Vec2(0, 0));
        wheel.Initialize(a, b, b2Vec2(0, 0), b2Vec2(1, 0));
    }

    b2World world { b2Vec2(0, -10) };
    b2RevoluteJointDef revolute;
    b2WheelJointDef wheel;
};

// Binds Creature and Dragon (not Hatchling) and the few other classes the
// tests push, as the script package binds the engine's.
class ScriptObjectsTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        tolua_open(L);
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        for (const char* type : { "Test::Creature", "Test::Dragon", "Lua__Dragon", "Zobrel::Vector2", "b2RevoluteJoint",
                 "b2LineJoint", "b2CircleShape", "b2PolygonShape" })
            tolua_usertype(L, type);
        tolua_cclass(L, "Creature", "Test::Creature", "", nullptr);
        tolua_cclass(L, "Dragon", "Test::Dragon", "Test::Creature", nullptr);
        tolua_cclass(L, "Lua__Dragon", "Lua__Dragon", "Test::Dragon", nullptr);
        tolua_endmodule(L);
    }

    // The metatable's registry name of the value on top, which it pops.
    std::string PopClassName()
    {
        lua_getmetatable(L, -1);
        lua_rawget(L, LUA_REGISTRYINDEX); // tolua maps metatables to names
        std::string name = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<none>";
        lua_pop(L, 2);
        return name;
    }

    // LuaToObject called from a script, so that its error is a script error.
    std::string ToObjectError(int referenceGlobal)
    {
        lua_pushcfunction(L, [](lua_State* S) {
            LuaToObject(S, 1, nullptr);
            return 0;
        });
        lua_rawgeti(L, LUA_REGISTRYINDEX, referenceGlobal);
        if (lua_pcall(L, 1, 0, 0) == 0)
            return "";
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        return message;
    }

    int Keep() { return luaL_ref(L, LUA_REGISTRYINDEX); }
};

TEST_F(ScriptObjectsTest, AnObjectHasOneReferenceWithItsMostDerivedBoundClass)
{
    Dragon dragon;
    LuaPushObject(L, &dragon, "Test::Creature");
    LuaPushObject(L, &dragon, "Test::Dragon");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    auto* reference = static_cast<ScriptObjectReference*>(lua_touserdata(L, -1));
    EXPECT_EQ(reference->object, &dragon);
    EXPECT_EQ(reference->objectId, dragon.GetObjectId());
    // The binding library reads the same pointer from word 0.
    EXPECT_EQ(tolua_tousertype(L, -1, nullptr), &dragon);
    EXPECT_EQ(LuaToObject(L, -1, nullptr), &dragon);
    EXPECT_EQ(PopClassName(), "Test::Dragon");
    lua_pop(L, 1);

    Hatchling hatchling; // unbound: its nearest bound base names it
    LuaPushObject(L, &hatchling, "Test::Hatchling");
    EXPECT_EQ(PopClassName(), "Test::Dragon");
    Dragon scripted;
    LuaPushObject(L, &scripted, "Lua__Dragon");
    EXPECT_EQ(PopClassName(), "Lua__Dragon");
    // Once made, the reference keeps its class, whatever a later push names.
    LuaPushObject(L, &dragon, "Lua__Dragon");
    EXPECT_EQ(PopClassName(), "Test::Dragon");

    LuaPushObject(L, nullptr, "Test::Dragon");
    EXPECT_TRUE(lua_isnil(L, -1));
    Creature fallback;
    EXPECT_EQ(LuaToObject(L, -1, &fallback), &fallback);
    EXPECT_EQ(LuaToObject(L, 50, &fallback), &fallback);
    lua_pop(L, 1);
}

TEST_F(ScriptObjectsTest, OneWordValuesOfTheBindingLibraryAreNeverReadAsReferences)
{
    // Cached by the binding library under the same address, one word long.
    Dragon dragon;
    tolua_pushusertype(L, &dragon, "Test::Dragon");
    ASSERT_EQ(lua_objlen(L, -1), sizeof(void*));
    EXPECT_EQ(LuaToObject(L, -1, nullptr), &dragon);
    LuaPushObject(L, &dragon, "Test::Dragon");
    EXPECT_FALSE(lua_rawequal(L, -1, -2));
    EXPECT_EQ(lua_objlen(L, -1), sizeof(ScriptObjectReference));
    lua_pop(L, 2);
}

TEST_F(ScriptObjectsTest, AnObjectWithoutABoundClassIsFatal)
{
    Object plain;
    EXPECT_EXIT(LuaPushObject(L, &plain, "Zobrel::Object"), testing::ExitedWithCode(1), "LuaPushObject failed");
}

TEST_F(ScriptObjectsTest, ReferencesToDestroyedObjectsAreCaught)
{
    // Both objects live at one address, one after the other, as the heap
    // often arranges; neither reading is of freed memory.
    alignas(Dragon) unsigned char storage[sizeof(Dragon)];
    Dragon* first = new (storage) Dragon;
    const int firstId = first->GetObjectId();
    LuaPushObject(L, first, "Test::Dragon");
    const int stale = Keep();
    first->~Dragon();

    EXPECT_NE(ToObjectError(stale).find(
                  "Attempt to access destroyed Zobrel::Object (object id: 0, reference id: " + std::to_string(firstId) + ")"),
        std::string::npos);

    Dragon* second = new (storage) Dragon;
    LuaPushObject(L, second, "Test::Dragon");
    const int fresh = Keep();
    lua_rawgeti(L, LUA_REGISTRYINDEX, stale);
    lua_rawgeti(L, LUA_REGISTRYINDEX, fresh);
    EXPECT_FALSE(lua_rawequal(L, -1, -2));
    lua_pop(L, 2);
    EXPECT_EQ(ToObjectError(fresh), "");
    EXPECT_NE(ToObjectError(stale).find("(object id: " + std::to_string(second->GetObjectId())
                  + ", reference id: " + std::to_string(firstId) + ")"),
        std::string::npos);

    SetDestroyedObjectCheck(false);
    EXPECT_EQ(ToObjectError(stale), "");
    SetDestroyedObjectCheck(true);
    second->~Dragon();
}

TEST_F(ScriptObjectsTest, Box2DObjectsGetTheMetatableOfTheirConcreteClass)
{
    JointWorld joints;
    b2World& world = joints.world;
    b2CircleShape circle;
    b2PolygonShape polygon;

    struct Case {
        void* object;
        const char* typeName;
        const char* className;
    };
    for (const Case& c : { Case { world.CreateJoint(&joints.revolute), "b2Joint", "b2RevoluteJoint" },
             Case { world.CreateJoint(&joints.wheel), "b2Joint", "b2LineJoint" },
             Case { &circle, "b2Shape", "b2CircleShape" }, Case { &polygon, "b2Shape", "b2PolygonShape" } }) {
        LuaPushBox2DType(L, c.object, c.typeName);
        LuaPushBox2DType(L, c.object, c.typeName);
        EXPECT_TRUE(lua_rawequal(L, -1, -2));
        EXPECT_EQ(tolua_tousertype(L, -1, nullptr), c.object);
        lua_pop(L, 1);
        EXPECT_EQ(PopClassName(), c.className);
    }
    LuaPushBox2DType(L, nullptr, "b2Joint");
    EXPECT_TRUE(lua_isnil(L, -1));
}

// Box2D gives a destroyed joint's memory to the next joint of its size, of
// whatever kind.
TEST_F(ScriptObjectsTest, ABox2DValueCachedForAnAddressIsRetypedOrReplaced)
{
    JointWorld joints;
    b2World& world = joints.world;

    // No generation known: the one value of the address, given the class of
    // the joint there now.
    b2Joint* first = world.CreateJoint(&joints.revolute);
    LuaPushBox2DType(L, first, "b2Joint");
    world.DestroyJoint(first);
    b2Joint* second = world.CreateJoint(&joints.wheel);
    ASSERT_EQ(first, second);
    LuaPushBox2DType(L, second, "b2Joint");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    EXPECT_EQ(PopClassName(), "b2LineJoint");
    lua_pop(L, 1);

    // Another generation: a value of its own; the old one keeps its class
    // and generation.
    LuaPushBox2DType(L, second, "b2Joint", 7);
    LuaPushBox2DType(L, second, "b2Joint", 7);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pop(L, 1);
    world.DestroyJoint(second);
    b2Joint* third = world.CreateJoint(&joints.revolute);
    ASSERT_EQ(second, third);
    LuaPushBox2DType(L, third, "b2Joint", 8);
    EXPECT_FALSE(lua_rawequal(L, -1, -2));
    EXPECT_EQ(LuaToBox2DGeneration(L, -1), 8u);
    EXPECT_EQ(PopClassName(), "b2RevoluteJoint");
    EXPECT_EQ(LuaToBox2DGeneration(L, -1), 7u);
    EXPECT_EQ(PopClassName(), "b2LineJoint");

    // A value the binding library made itself carries none.
    b2CircleShape circle;
    tolua_pushusertype(L, &circle, "b2CircleShape");
    EXPECT_EQ(LuaToBox2DGeneration(L, -1), std::nullopt);
    lua_pop(L, 1);
}

TEST_F(ScriptObjectsTest, Box2DObjectsOfNoKnownClassAreFatal)
{
    b2EdgeShape edge;
    b2World world(b2Vec2(0, 0));
    b2BodyDef bodyDef;
    b2DistanceJointDef distance;
    distance.Initialize(world.CreateBody(&bodyDef), world.CreateBody(&bodyDef), b2Vec2(0, 0), b2Vec2(1, 0));
    b2Joint* unbound = world.CreateJoint(&distance);
    EXPECT_EXIT(LuaPushBox2DType(L, &edge, "Shape"), testing::ExitedWithCode(1),
        Literally("LuaPushBox2DType error: box2d type expected (Shape)"));
    EXPECT_EXIT(LuaPushBox2DType(L, &edge, "b2Shape"), testing::ExitedWithCode(1),
        Literally("LuaPushBox2DType failed: unknown type (b2Shape)"));
    EXPECT_EXIT(LuaPushBox2DType(L, &edge, "b2Body"), testing::ExitedWithCode(1),
        Literally("LuaPushBox2DType failed: unknown type (b2Body)"));
    EXPECT_EXIT(LuaPushBox2DType(L, unbound, "b2Joint"), testing::ExitedWithCode(1),
        Literally("LuaPushBox2DType failed: no metatable for type b2Joint"));
}

TEST_F(ScriptObjectsTest, Vector2ArraysComeFromOneValueOrATable)
{
    Vector2 points[3] = { { 1, 2 }, { 3, 4 }, { 5, 6 } };
    lua_newtable(L);
    for (int i = 0; i < 3; ++i) {
        tolua_pushusertype(L, &points[i], "Zobrel::Vector2");
        lua_rawseti(L, -2, i + 1);
    }
    const std::vector<Vector2>& all = LuaToVector2Array(L, -1);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].x, 5);
    EXPECT_EQ(all[0].y, 2);
    tolua_pushusertype(L, &points[1], "Zobrel::Vector2");
    const std::vector<Vector2>& one = LuaToVector2Array(L, -1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].x, 3);
    lua_pop(L, 2);

    // Anything else, also a value of another class, is a script error, not
    // a read of what it holds as a vector.
    Creature creature;
    const auto readFails = [this](auto pushValue) {
        lua_pushcfunction(L, [](lua_State* S) {
            LuaToVector2Array(S, 1);
            return 0;
        });
        pushValue();
        const bool failed = lua_pcall(L, 1, 0, 0) != 0;
        const std::string message = failed ? lua_tostring(L, -1) : "";
        lua_settop(L, 0);
        return failed && message.find("Vector2 expected") != std::string::npos;
    };
    EXPECT_TRUE(readFails([this] { luaL_dostring(L, "return { 1, 2 }"); }));
    EXPECT_TRUE(readFails([&] { tolua_pushusertype(L, &creature, "Test::Creature"); }));
    EXPECT_TRUE(readFails([&] {
        lua_newtable(L);
        tolua_pushusertype(L, &creature, "Test::Creature");
        lua_rawseti(L, -2, 1);
    }));
}

} // namespace
} // namespace AppTest
