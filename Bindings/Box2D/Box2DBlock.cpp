#include "Bindings/Box2D/Box2DBlock.h"

#include "Bindings/Box2D/Box2DSurface.h"
#include "Bindings/ToluaHelpers.h"
#include "Common/App/ElementReference.h"
#include "Common/App/ScriptValueTies.h"

#include <box2d/box2d.h>
#include <lua.hpp>
#include <tolua++.h>

#include <cmath>
#include <initializer_list>

int tolua_Box2D_open(lua_State* L);

namespace Zobrel {

namespace {

    // Array members. Indexing the owner gives a table holding the owner's
    // script value, which every element access checks (a shape's fixture may
    // be gone, its memory reused); the element is the owner's own vector, so
    // a script writing its x moves the shape, and it is checked the same way
    // at every use.
    template <class Owner>
    const char* const ArrayOwnerType = nullptr;
    template <>
    const char* const ArrayOwnerType<b2PolygonShape> = "const b2PolygonShape";
    template <>
    const char* const ArrayOwnerType<b2WorldManifold> = "const b2WorldManifold";

    template <class Owner>
    Owner* ArrayOwner(lua_State* L)
    {
        lua_pushliteral(L, ".self");
        lua_rawget(L, 1);
        auto* owner = static_cast<Owner*>(ToluaToLiveBox2D(L, lua_gettop(L), ArrayOwnerType<Owner>));
        lua_pop(L, 1);
        if (!owner)
            luaL_error(L, "array without its object");
        return owner;
    }

    int ArrayIndex(lua_State* L, int size)
    {
        const lua_Number number = lua_tonumber(L, 2);
        if (!(number > -1.0 && number < size))
            luaL_error(L, "array index %f outside 0..%d", number, size - 1);
        return static_cast<int>(number);
    }

    template <class Owner, int Size, b2Vec2 (Owner::*Array)[Size]>
    struct ArrayAccess {
        // Keys the registry entry of the arrays' metatable.
        static inline const char metatableKey = 0;

        static b2Vec2* Element(lua_State* L) { return &(ArrayOwner<Owner>(L)->*Array)[ArrayIndex(L, Size)]; }
        // The owner's script value on top.
        static void CheckOwner(lua_State* L) { ToluaToLiveBox2D(L, lua_gettop(L), ArrayOwnerType<Owner>); }
        static int Get(lua_State* L)
        {
            b2Vec2* element = Element(L);
            lua_pushliteral(L, ".self");
            lua_rawget(L, 1);
            ElementReference::Push(L, element, "Zobrel::Vector2", -1, &CheckOwner);
            return 1;
        }
        static int Set(lua_State* L)
        {
            b2Vec2* element = Element(L);
            const auto* value = static_cast<const Vector2*>(ToluaToValue(L, 3, "const Zobrel::Vector2"));
            element->Set(value->x, value->y);
            return 0;
        }
        static void PushMetatable(lua_State* L)
        {
            lua_pushlightuserdata(L, const_cast<char*>(&metatableKey));
            lua_rawget(L, LUA_REGISTRYINDEX);
            if (!lua_isnil(L, -1))
                return;
            lua_pop(L, 1);
            lua_createtable(L, 0, 2);
            lua_pushcfunction(L, Get);
            lua_setfield(L, -2, "__index");
            lua_pushcfunction(L, Set);
            lua_setfield(L, -2, "__newindex");
            lua_pushlightuserdata(L, const_cast<char*>(&metatableKey));
            lua_pushvalue(L, -2);
            lua_rawset(L, LUA_REGISTRYINDEX);
        }
        // The owner's script value at 1.
        static int GetArray(lua_State* L)
        {
            ToluaToLiveBox2D(L, 1, ArrayOwnerType<Owner>);
            lua_createtable(L, 0, 1);
            lua_pushvalue(L, 1);
            lua_setfield(L, -2, ".self");
            PushMetatable(L);
            lua_setmetatable(L, -2);
            return 1;
        }
    };

    template <class Owner, int Size, b2Vec2 (Owner::*Array)[Size]>
    void RegisterArray(lua_State* L, const char* className, const char* name)
    {
        tolua_beginmodule(L, className);
        tolua_variable(L, name, ArrayAccess<Owner, Size, Array>::GetArray, nullptr);
        tolua_endmodule(L);
    }

    int GetVertexCount(lua_State* L)
    {
        auto* polygon = static_cast<b2PolygonShape*>(ToluaToLiveBox2D(L, 1, "const b2PolygonShape"));
        lua_pushnumber(L, polygon->m_count);
        return 1;
    }

    // Box2D reads this many vertices and normals: more than the arrays hold
    // would read past them.
    int SetVertexCount(lua_State* L)
    {
        auto* polygon = static_cast<b2PolygonShape*>(ToluaToLiveBox2D(L, 1, "const b2PolygonShape"));
        const auto count = static_cast<std::int32_t>(ToluaToInteger(L, 2, 0));
        if (count < 0 || count > b2_maxPolygonVertices)
            luaL_error(L, "m_vertexCount %d outside 0..%d", count, b2_maxPolygonVertices);
        if (count < 3 && Box2DWorlds::FindWorld(polygon))
            luaL_error(L, "m_vertexCount %d of a fixture's polygon", count);
        polygon->m_count = count;
        return 0;
    }

    int GetRadius(lua_State* L)
    {
        lua_pushnumber(L, static_cast<b2Shape*>(ToluaToLiveBox2D(L, 1, "const b2Shape"))->m_radius);
        return 1;
    }

    // Box2D adds two shapes' radii and asserts when a time of impact finds
    // no number there.
    int SetRadius(lua_State* L)
    {
        auto* shape = static_cast<b2Shape*>(ToluaToLiveBox2D(L, 1, "const b2Shape"));
        const auto radius = static_cast<float>(tolua_tonumber(L, 2, 0));
        if (!std::isfinite(radius))
            luaL_error(L, "m_radius must be a finite number");
        shape->m_radius = radius;
        return 0;
    }

    // The definition keeps the shape's pointer without owning the shape; the
    // shape's script value is tied to the definition's, so a shape the
    // script made outlives its use. Reads go through the tie, which knows
    // when a fixture's shape has gone since.
    int GetFixtureDefShape(lua_State* L)
    {
        ToluaToSelf(L, "const b2FixtureDef");
        ScriptValueTies::PushTied(L, 1);
        void* shape = tolua_tousertype(L, -1, nullptr);
        // A gone shape reads as the value the script set, which every use
        // refuses.
        if (shape && IsLiveBox2D(L, lua_gettop(L), shape, "b2Shape")) {
            lua_pop(L, 1);
            PushScriptShape(L, shape, "b2Shape");
        }
        return 1;
    }

    int SetFixtureDefShape(lua_State* L)
    {
        auto* definition = static_cast<b2FixtureDef*>(ToluaToSelf(L, "const b2FixtureDef"));
        if (!lua_isnil(L, 2))
            ToluaToValue(L, 2, "const b2Shape");
        definition->shape = static_cast<const b2Shape*>(ToluaToLiveBox2D(L, 2, "const b2Shape"));
        ScriptValueTies::Tie(L, 1, 2);
        return 0;
    }

    // Box2D's contact and joint lists are its own: a script writing an
    // edge's field would break them.
    int RefuseEdgeWrite(lua_State* L) { return luaL_error(L, "Box2D's edge lists cannot be changed by scripts"); }

    void RefuseWrites(lua_State* L, const char* className, std::initializer_list<const char*> fields)
    {
        luaL_getmetatable(L, className);
        lua_pushliteral(L, ".set");
        lua_rawget(L, -2);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushliteral(L, ".set");
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        }
        for (const char* field : fields) {
            lua_pushcfunction(L, RefuseEdgeWrite);
            lua_setfield(L, -2, field);
        }
        lua_pop(L, 2);
    }

} // namespace

// The members bound here after the generated block replace the wrappers of
// those the package declares (m_radius, shape), as the checks need.
int OpenBox2DBlock(lua_State* L)
{
    tolua_Box2D_open(L);
    tolua_beginmodule(L, nullptr);
    RegisterArray<b2PolygonShape, b2_maxPolygonVertices, &b2PolygonShape::m_vertices>(L, "b2PolygonShape", "m_vertices");
    RegisterArray<b2PolygonShape, b2_maxPolygonVertices, &b2PolygonShape::m_normals>(L, "b2PolygonShape", "m_normals");
    RegisterArray<b2WorldManifold, b2_maxManifoldPoints, &b2WorldManifold::points>(L, "b2WorldManifold", "points");
    // The older Box2D's shape numbers, which GetType answers in.
    tolua_beginmodule(L, "b2Shape");
    tolua_constant(L, "e_unknown", -1);
    tolua_constant(L, "e_circle", 0);
    tolua_constant(L, "e_polygon", 1);
    tolua_constant(L, "e_typeCount", 2);
    tolua_variable(L, "m_radius", GetRadius, SetRadius);
    tolua_endmodule(L);
    tolua_beginmodule(L, "b2PolygonShape");
    tolua_variable(L, "m_vertexCount", GetVertexCount, SetVertexCount);
    tolua_endmodule(L);
    tolua_beginmodule(L, "b2FixtureDef");
    tolua_variable(L, "shape", GetFixtureDefShape, SetFixtureDefShape);
    tolua_endmodule(L);
    tolua_endmodule(L);
    RefuseWrites(L, "b2ContactEdge", { "other", "contact", "prev", "next" });
    RefuseWrites(L, "b2JointEdge", { "other", "joint", "prev", "next" });
    return 1;
}

} // namespace Zobrel
