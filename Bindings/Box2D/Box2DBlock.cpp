#include "Bindings/Box2D/Box2DBlock.h"

#include "Bindings/Box2D/Box2DSurface.h"
#include "Bindings/ToluaHelpers.h"

#include <box2d/box2d.h>
#include <lua.hpp>
#include <tolua++.h>

int tolua_Box2D_open(lua_State* L);

namespace Zobrel {

namespace {

    // Array members: tolua hands the array object (holding its owner under
    // ".self") and the index; the element is the owner's own vector, so a
    // script writing its x moves the shape.
    template <class Owner>
    Owner* ArrayOwner(lua_State* L)
    {
        lua_pushstring(L, ".self");
        lua_rawget(L, 1);
        auto* owner = static_cast<Owner*>(lua_touserdata(L, -1));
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
    void RegisterArray(lua_State* L, const char* className, const char* name)
    {
        struct Access {
            static b2Vec2* Element(lua_State* L)
            {
                return &(ArrayOwner<Owner>(L)->*Array)[ArrayIndex(L, Size)];
            }
            static int Get(lua_State* L)
            {
                tolua_pushusertype(L, Element(L), "Zobrel::Vector2");
                return 1;
            }
            static int Set(lua_State* L)
            {
                b2Vec2* element = Element(L);
                const auto* value = static_cast<const Vector2*>(ToluaToValue(L, 3, "const Zobrel::Vector2"));
                element->Set(value->x, value->y);
                return 0;
            }
        };
        tolua_beginmodule(L, className);
        tolua_array(L, name, Access::Get, Access::Set);
        tolua_endmodule(L);
    }

    int GetVertexCount(lua_State* L)
    {
        auto* polygon = static_cast<b2PolygonShape*>(ToluaToSelf(L, "const b2PolygonShape"));
        lua_pushnumber(L, polygon->m_count);
        return 1;
    }

    // Box2D reads this many vertices and normals: more than the arrays hold
    // would read past them.
    int SetVertexCount(lua_State* L)
    {
        auto* polygon = static_cast<b2PolygonShape*>(ToluaToSelf(L, "const b2PolygonShape"));
        const auto count = static_cast<std::int32_t>(ToluaToInteger(L, 2, 0));
        if (count < 0 || count > b2_maxPolygonVertices)
            luaL_error(L, "m_vertexCount %d outside 0..%d", count, b2_maxPolygonVertices);
        if (count < 3 && Box2DWorlds::FindWorld(polygon))
            luaL_error(L, "m_vertexCount %d of a fixture's polygon", count);
        polygon->m_count = count;
        return 0;
    }

    // The definition keeps a pointer to the shape: so does the script value
    // of the definition (its peer table), so the shape outlives its use.
    int GetFixtureDefShape(lua_State* L)
    {
        auto* definition = static_cast<b2FixtureDef*>(ToluaToSelf(L, "const b2FixtureDef"));
        PushScriptShape(L, const_cast<b2Shape*>(definition->shape), "b2Shape");
        return 1;
    }

    int SetFixtureDefShape(lua_State* L)
    {
        auto* definition = static_cast<b2FixtureDef*>(ToluaToSelf(L, "const b2FixtureDef"));
        definition->shape = static_cast<const b2Shape*>(ToluaToPointer(L, 2, "const b2Shape"));
        // tolua marks a userdata without peer table by the registry as its
        // environment.
        lua_getfenv(L, 1);
        if (!lua_istable(L, -1) || lua_rawequal(L, -1, LUA_REGISTRYINDEX)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setfenv(L, 1);
        }
        lua_pushvalue(L, 2);
        lua_setfield(L, -2, ".shape");
        lua_pop(L, 1);
        return 0;
    }

} // namespace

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
    tolua_endmodule(L);
    tolua_beginmodule(L, "b2PolygonShape");
    tolua_variable(L, "m_vertexCount", GetVertexCount, SetVertexCount);
    tolua_endmodule(L);
    tolua_beginmodule(L, "b2FixtureDef");
    tolua_variable(L, "shape", GetFixtureDefShape, SetFixtureDefShape);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

} // namespace Zobrel
