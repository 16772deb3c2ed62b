#include "tests/Bindings/BindingFixture.h"

#include "Common/App/ScriptObjects.h"
#include "Common/Core/Vector2.h"
#include "Common/Objects/LiveObjects.h"
#include "Common/Objects/Object.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <utility>

namespace BindingsTest {
namespace {

using namespace Zobrel;

class ConventionsTest : public BindingTest {};

TEST_F(ConventionsTest, ArgumentsReadAsTheirDeclaredKinds)
{
    ExpectValues({
        { "Z.Color(1, 2, 3).a", "255" }, // absent: the default
        { "Z.Color(1, 2, 3, nil).a", "0" }, // present nil: 0 despite the default
        { "Z.Color('7', 'abc', {}).r", "7" }, // numeric text
        { "Z.Color('7', 'abc', {}).g", "0" },
        { "Z.Color('7', 'abc', {}).b", "0" },
        { "Z.IntVector2(-2.7, 2.7).x", "-2" }, // truncated toward zero
        { "Z.IntVector2(-2.7, 2.7).y", "2" },
        { "Z.IntVector2(2^32 + 5, -2^31).x", "5" }, // low 32 bits
        { "Z.IntVector2(2^32 + 5, -2^31).y", "-2147483648" },
        { "Z.IntVector2(2^40, -1).x", "0" },
        { "Z.IntVector2(0/0, 1/0).x", "0" },
        { "Z.IntVector2(0/0, 1/0).y", "0" },
        { "Z.Vector2(2^40, nil).x", "1099511627776" },
    });
    // -1 read as unsigned is 4294967295.
    EXPECT_EQ(ErrorOf("return Z.StringVector()[-1]"), "StringVector index 4294967295 out of range (size 0)");
    // A size no list of names comes near is refused before anything is
    // allocated (the allocation itself would fail, or take the memory).
    EXPECT_EQ(ErrorOf("local v = Z.StringVector(); v:resize(-1)"),
        "StringVector size 4294967295 is more than a list holds (4194304)");
    EXPECT_EQ(Eval("(function() local v = Z.StringVector(); v:resize(3); return v:size() .. v[2] end)()"), "3");
}

TEST_F(ConventionsTest, StringsAreCutAtTheirFirstZeroByte)
{
    Check("v = Z.StringVector(); pushed = v:push_back('ab\\0cd')");
    EXPECT_EQ(Eval("v[0]"), "ab");
    EXPECT_EQ(Eval("pushed"), "ab");
    EXPECT_EQ(Eval("v:size()"), "1");
}

TEST_F(ConventionsTest, ValueFieldsAreReadAsCopies)
{
    Check("box = Z.Aabb2(0, 0, 1, 1); corner = box.mins; corner.x = 5");
    EXPECT_EQ(Eval("box.mins.x"), "0");
    EXPECT_EQ(Eval("rawequal(box.mins, box.mins)"), "false");
    Check("box.mins = corner");
    EXPECT_EQ(Eval("box.mins.x"), "5");
    Check("corner.x = 7");
    EXPECT_EQ(Eval("box.mins.x"), "5");
}

TEST_F(ConventionsTest, AnObjectPushedTwiceIsTheSameScriptValue)
{
    Object object;
    LuaPushObject(L, &object, "Zobrel::Object");
    lua_setglobal(L, "first");
    Check("first.note = 'kept'");
    LuaPushObject(L, &object, "Zobrel::Object");
    lua_setglobal(L, "second");
    EXPECT_EQ(Eval("rawequal(first, second)"), "true");
    EXPECT_EQ(Eval("second.note"), "kept");
    Check("first, second = nil, nil");
}

TEST_F(ConventionsTest, AUsedDestroyedObjectIsAScriptErrorCaughtByPcall)
{
    Check("o = Z.Object:new(); o:delete()"
          "; ok, message = pcall(function() return o.className end)");
    EXPECT_EQ(Eval("ok"), "false");
    EXPECT_THAT(Eval("message"),
        testing::MatchesRegex(".*Attempt to access destroyed Zobrel::Object \\(object id: 0, reference id: [0-9]+\\)"));
    // Without the check an object that no longer exists is still refused:
    // its memory is freed.
    Check("Z.CheckDestroyedLuaObjects(false); ok = pcall(Z.DumpObject, o); Z.CheckDestroyedLuaObjects(true)");
    EXPECT_EQ(Eval("ok"), "false");
}

TEST_F(ConventionsTest, AnItemLuaCollectedUnderACollectionThatRefersToItIsGone)
{
    Check("keeper = Z.ObjectCollection(false); keeper:Add(Z.Object())");
    CollectGarbage();
    EXPECT_EQ(Eval("keeper:Get(0)"), "nil");
    // A new object at the freed address is not taken for the item.
    Check("fresh = {}; for i = 1, 64 do fresh[i] = Z.Object() end");
    EXPECT_EQ(Eval("keeper:Get(0)"), "nil");
}

TEST_F(ConventionsTest, LuaOwnedObjectsAreDestroyedExactlyOnce)
{
    const int before = LiveObjects::Count();
    Check("local a = Z.Object(); local b = Z.Object:new_local(); b:delete()");
    CollectGarbage();
    EXPECT_EQ(LiveObjects::Count(), before);

    // Destroyed by the engine while Lua still owns it: the collector leaves
    // the freed object alone.
    Check("owned = Z.Object()");
    lua_getglobal(L, "owned");
    delete LuaToObject(L, -1, nullptr);
    lua_pop(L, 1);
    Check("owned = nil");
    CollectGarbage();
    EXPECT_EQ(LiveObjects::Count(), before);

    // Made engine-owned by "new", deleted by the script, never collected.
    Check("local c = Z.Object:new(); c:delete()");
    CollectGarbage();
    EXPECT_EQ(LiveObjects::Count(), before);
}

TEST_F(ConventionsTest, WrongSelvesValuesAndObjectsAreScriptErrors)
{
    const ScriptCase errors[] = {
        { "Z.Vector2.Normalize(Z.Color())", "invalid 'self' to 'Normalize' (Zobrel::Vector2 expected, got userdata)" },
        { "Z.Vector2.Normalize(nil)", "invalid 'self' to 'Normalize' (Zobrel::Vector2 expected, got nil)" },
        { "Z.Object.IsKindOf(Z.Vector2(), 'x')", "invalid 'self' to 'IsKindOf' (Zobrel::Object expected, got userdata)" },
        { "return Z.Vector2() + nil", "bad argument #2 to '.add' (Zobrel::Vector2 expected, got nil)" },
        { "return Z.Vector2() + Z.Color()", "bad argument #2 to '.add' (Zobrel::Vector2 expected, got userdata)" },
        { "Z.Aabb2().mins = 3", "bad argument #2 to 'mins' (Zobrel::Vector2 expected, got number)" },
        { "Z.Object():OverrideClassInfo(Z.Vector2())",
            "bad argument #2 to 'OverrideClassInfo' (Zobrel::ClassInfo expected, got userdata)" },
    };
    for (const ScriptCase& error : errors)
        EXPECT_EQ(ErrorOf(error.expression), error.expected) << error.expression;
}

// A parameter that takes any script value reads nil when the script leaves
// it out, never the stack slot above the arguments, which holds whatever the
// binding's own checks left there.
TEST_F(ConventionsTest, ALeftOutScriptValueArgumentIsNil)
{
    EXPECT_EQ(ErrorOf("b2PolygonShape():Set()"), "bad argument #1 to 'Set' (Vector2 expected, got nil)");
    // Nil binds nothing (numbers in the instance table are its free list).
    Check("actor = Z.Lua__Actor(); actor:tolua__set_instance(); bound = 0"
          "; for _, v in pairs(debug.getregistry().toluabase or {}) do"
          " if type(v) ~= 'number' then bound = bound + 1 end end");
    EXPECT_EQ(Eval("bound"), "0");
}

TEST_F(ConventionsTest, CastToANameWithNoScriptClassIsNil)
{
    Check("a = Z.Actor(); v = Z.Vector2(1, 2)");
    ExpectValues({
        { "tolua.cast(a, 'Zobrel::SplinePoint')", "nil" }, // an engine class scripts do not see
        { "tolua.cast(v, 'Zobrel::SplinePoint')", "nil" },
        { "tolua.cast(a, 'NoSuchClass')", "nil" },
        { "tolua.cast(a, 5)", "nil" },
    });
}

// A value is seen only as a class it has: as any other, its fields would be
// read and written past its memory.
TEST_F(ConventionsTest, AValueCastToAClassItIsNotIsNil)
{
    Check("v = Z.Vector2(1, 2); a = Z.Actor(); circle = b2CircleShape(); circle.m_radius = 3");
    ExpectValues({
        { "tolua.cast(v, 'Zobrel::Matrix32')", "nil" },
        { "tolua.cast(v, 'Zobrel::Vector3')", "nil" },
        { "tolua.cast(v, 'Zobrel::Actor')", "nil" },
        { "tolua.cast(a, 'Zobrel::Vector2')", "nil" },
        { "tolua.cast(b2BodyDef(), 'b2World')", "nil" },
        { "tolua.cast(circle, 'b2PolygonShape')", "nil" },
        { "tolua.cast(Z.Vector2(3, 4), 'Zobrel::Vector2').y", "4" },
        { "tolua.cast(Z.Vector2(3, 4), 'const Zobrel::Vector2').x", "3" },
        { "tolua.cast(tolua.cast(circle, 'b2Shape'), 'b2Shape').m_radius", "3" },
    });
}

TEST_F(ConventionsTest, AnExtraArgumentRunsTheEarlierSignature)
{
    // The IntVector2 form needs nothing after its vector; with a trailing
    // nil the (x, y) form reads the vector as 0.
    EXPECT_EQ(Eval("Z.Vector2(Z.IntVector2(3, 4)).x"), "3");
    EXPECT_EQ(Eval("Z.Vector2(Z.IntVector2(3, 4), nil).x"), "0");
}

// Copies of small values live in their own userdata, out of the binding
// library's tables, and must still behave as the library's objects do.
class ValueCopyTest : public ConventionsTest {
protected:
    // Entries of the library's table of Lua-owned objects.
    int OwnedEntries()
    {
        lua_getfield(L, LUA_REGISTRYINDEX, "tolua_gc");
        int count = 0;
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            ++count;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return count;
    }
};

TEST_F(ValueCopyTest, CopiesLeaveNoEntryInTheLibrarysTables)
{
    Check("box = Z.Aabb2(0, 0, 1, 1)");
    CollectGarbage();
    const int before = OwnedEntries();
    Check("copies = {} for i = 1, 100 do copies[i] = box.mins; copies[100 + i] = Z.Vector2(i, 0) + box.maxs "
          "end");
    EXPECT_EQ(OwnedEntries(), before);
    EXPECT_EQ(Eval("copies[100].x + copies[200].x"), "101");
}

TEST_F(ValueCopyTest, CopiesKeepTheLibrarysTypeRulesAndPeers)
{
    Check("x = 'global'; v = Z.Vector2(1, 2); w = v + v; m = Z.Matrix32(1); c = Z.Color(1, 2, 3)"
          "; heap = Z.Vector2:new(2, 4); tolua.takeownership(heap)");
    ExpectValues({
        { "v.x", "1" }, // not shadowed by a global of the same name
        { "tolua.type(w)", "Zobrel::Vector2" },
        { "getmetatable(w) == Z.Vector2", "true" },
        { "w == heap", "true" }, // a value the library's tables know
        { "rawequal(tolua.cast(w, 'Zobrel::Vector2'), w)", "true" },
        { "rawequal(tolua.cast(w, 'const Zobrel::Vector2'), w)", "true" },
        { "tolua.takeownership(w)", "false" },
        { "tolua.releaseownership(w)", "false" },
        { "rawequal(m:SetTransform(v, v, 0, v), m)", "true" },
        { "c * Z.Color(255, 255, 255)  == c", "true" },
    });
    // A name a script stores on a copy stays on that copy.
    Check("w.note = 'kept'");
    ExpectValues({ { "w.note", "kept" }, { "(v + v).note", "nil" } });
    // Values of other types are refused as before.
    EXPECT_EQ(ErrorOf("return w + c"), "bad argument #2 to '.add' (Zobrel::Vector2 expected, got userdata)");
}

// Lua memory from the system, except that one block chosen by the test is
// kept when its state frees it and handed to a later state's allocation of
// the same size: a state then finds its memory where a closed one's was, on
// purpose rather than by the system's chance.
class ReusingAllocator {
public:
    static void* Allocate(void* self, void* block, size_t oldSize, size_t newSize)
    {
        return static_cast<ReusingAllocator*>(self)->Reallocate(block, oldSize, newSize);
    }

    ~ReusingAllocator() { std::free(kept_); }

    void KeepWhenFreed(const void* block) { toKeep_ = block; }
    const void* Kept() const { return kept_; }
    // The next allocation of the kept block's size gets the kept block.
    void HandOutNext() { handOut_ = true; }

private:
    void* Reallocate(void* block, size_t oldSize, size_t newSize)
    {
        if (newSize == 0) {
            if (block && block == toKeep_) {
                kept_ = block;
                keptSize_ = oldSize;
                toKeep_ = nullptr;
            } else {
                std::free(block);
            }
            return nullptr;
        }
        if (!block && handOut_ && kept_ && newSize == keptSize_) {
            handOut_ = false;
            return std::exchange(kept_, nullptr);
        }
        return std::realloc(block, newSize);
    }

    const void* toKeep_ = nullptr;
    void* kept_ = nullptr;
    size_t keptSize_ = 0;
    bool handOut_ = false;
};

lua_State* NewBoundState(ReusingAllocator& allocator)
{
    lua_State* state = lua_newstate(&ReusingAllocator::Allocate, &allocator);
    luaL_openlibs(state);
    OpenScriptBindings(state);
    return state;
}

// A userdata no bound class made (a proxy) holds no pointer: neither the
// cast nor the ownership functions read one out of it.
TEST_F(ValueCopyTest, AUserdataNoBoundClassMadeIsNeverReadAsAnObject)
{
    ExpectValues({
        { "tolua.cast(newproxy(true), 'Zobrel::Vector2')", "nil" },
        { "tolua.takeownership(newproxy(true))", "false" },
        { "tolua.releaseownership(newproxy(true))", "false" },
    });
}

TEST_F(ValueCopyTest, TypeChecksHoldAcrossStates)
{
    // Each state has its own metatables; what one state's checks learnt must
    // not let another state's wrong value through.
    lua_State* other = luaL_newstate();
    luaL_openlibs(other);
    OpenScriptBindings(other);
    for (lua_State* state : { L, other }) {
        ASSERT_EQ(luaL_dostring(state, "return Zobrel.Vector2(3, 4):CalcLength()"), 0);
        EXPECT_EQ(lua_tonumber(state, -1), 5);
        EXPECT_NE(luaL_dostring(state, "return Zobrel.Vector2.CalcLength(Zobrel.Color())"), 0);
        lua_settop(state, 0);
    }
    lua_close(other);

    // Nor once a state closed and a new one has a table where the old one's
    // vector metatable was, which checks there accepted.
    ReusingAllocator allocator;
    lua_State* first = NewBoundState(allocator);
    ASSERT_EQ(luaL_dostring(first, "v = Zobrel.Vector2(3, 4); return v:CalcLength()"), 0);
    EXPECT_EQ(lua_tonumber(first, -1), 5);
    // The value's own metatable, which scripts do not see.
    lua_getglobal(first, "v");
    ASSERT_TRUE(lua_getmetatable(first, -1));
    allocator.KeepWhenFreed(lua_topointer(first, -1));
    lua_close(first);
    const void* vectorMetatable = allocator.Kept();
    ASSERT_NE(vectorMetatable, nullptr);

    lua_State* second = NewBoundState(allocator);
    static Vector2 decoy(3, 4);
    *static_cast<Vector2**>(lua_newuserdata(second, sizeof(Vector2*))) = &decoy;
    allocator.HandOutNext();
    lua_newtable(second);
    ASSERT_EQ(lua_topointer(second, -1), vectorMetatable);
    lua_setmetatable(second, -2);
    lua_setglobal(second, "impostor");
    EXPECT_NE(luaL_dostring(second, "return Zobrel.Vector2.CalcLength(impostor)"), 0);
    lua_close(second);
}

} // namespace
} // namespace BindingsTest

