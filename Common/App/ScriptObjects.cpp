#include "Common/App/ScriptObjects.h"

#include "Common/App/ElementReference.h"
#include "Common/App/ScriptValueTies.h"
#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/Objects/LiveObjects.h"
#include "Common/Objects/Object.h"

#include <box2d/box2d.h>
#include <lua.hpp>
#include <tolua++.h>

#include <cstring>

namespace Zobrel {

namespace {

    bool CheckDestroyedObjects = true;

    // Pushes the registry entry of the first class of the object's chain
    // that is bound; false, pushing nothing, when none is.
    bool PushClassMetatable(lua_State* L, const Object* object)
    {
        for (const ClassInfo* info = object->classInfo; info; info = info->GetBaseClassInfo()) {
            lua_getfield(L, LUA_REGISTRYINDEX, info->GetClassName().c_str());
            if (lua_istable(L, -1))
                return true;
            lua_pop(L, 1);
        }
        return false;
    }

    // The binding library makes one-word userdata for the values it pushes
    // itself; only a full reference has an id to read.
    const ScriptObjectReference* AsReference(lua_State* L, int index)
    {
        if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < sizeof(ScriptObjectReference))
            return nullptr;
        return static_cast<const ScriptObjectReference*>(lua_touserdata(L, index));
    }

    // Stack: metatable. Leaves the reference to `address` in its place:
    // the cached one when `reuse` accepts the value (at the given index),
    // else a new one made by `fill`.
    template <class Reuse, class Fill>
    void PushCachedReference(lua_State* L, void* address, Reuse reuse, Fill fill)
    {
        PushValueCache(L);
        lua_pushlightuserdata(L, address);
        lua_rawget(L, -2);
        if (lua_type(L, -1) == LUA_TUSERDATA && reuse(lua_gettop(L))) {
            lua_replace(L, -3);
            lua_pop(L, 1);
            return;
        }
        lua_pop(L, 1);
        auto* reference = static_cast<ScriptObjectReference*>(lua_newuserdata(L, sizeof(ScriptObjectReference)));
        fill(*reference);
        lua_pushlightuserdata(L, address);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
        lua_pushvalue(L, -3);
        lua_setmetatable(L, -2);
        lua_pushvalue(L, LUA_REGISTRYINDEX);
        lua_setfenv(L, -2);
        lua_replace(L, -3);
        lua_pop(L, 1);
    }

    const char* Box2DClassName(void* object, const char* typeName)
    {
        static const char* const JointClasses[] = { nullptr, "b2RevoluteJoint", "b2PrismaticJoint", "b2DistanceJoint",
            "b2PulleyJoint", "b2MouseJoint", "b2GearJoint", "b2LineJoint", "b2WeldJoint", "b2FrictionJoint" };
        if (typeName[2] == 'J') {
            const int type = static_cast<b2Joint*>(object)->GetType();
            if (type > 0 && type < static_cast<int>(std::size(JointClasses)))
                return JointClasses[type];
        } else if (typeName[2] == 'S') {
            switch (static_cast<b2Shape*>(object)->GetType()) {
            case b2Shape::e_circle:
                return "b2CircleShape";
            case b2Shape::e_polygon:
                return "b2PolygonShape";
            default:
                break;
            }
        }
        return nullptr;
    }

    std::vector<Vector2> Vector2Buffer;

    const Vector2& ToVector2(lua_State* L, int index, int argument)
    {
        const Vector2* vector = LuaToVector2(L, index);
        if (!vector)
            luaL_typerror(L, argument, "Vector2");
        return *vector;
    }

} // namespace

void PushValueCache(lua_State* L)
{
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, "tolua_ubox");
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1))
            return;
        lua_pop(L, 1);
    }
    lua_pushliteral(L, "tolua_ubox");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushliteral(L, "tolua_ubox");
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void LuaPushObject(lua_State* L, Object* object, const char* typeName)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    // An object no longer alive (a collection may outlive its items) has no
    // class to read: it goes out under the declared class, and its use is
    // the destroyed-object error.
    const int id = LiveObjects::FindId(object);
    bool found;
    if (!id || (typeName && std::strstr(typeName, "Lua__"))) {
        lua_getfield(L, LUA_REGISTRYINDEX, typeName ? typeName : "");
        found = lua_istable(L, -1);
        if (!found)
            lua_pop(L, 1);
    } else {
        found = PushClassMetatable(L, object);
    }
    if (!found)
        PanicError(__FILE__, __LINE__, "LuaPushObject failed");
    PushCachedReference(
        L, object,
        [L, id](int cached) {
            const ScriptObjectReference* reference = AsReference(L, cached);
            return reference && reference->objectId == id;
        },
        [object, id](ScriptObjectReference& fresh) { fresh = { object, id }; });
}

Object* LuaToObject(lua_State* L, int index, Object* fallback)
{
    if (lua_isnoneornil(L, index))
        return fallback;
    const ScriptObjectReference* found = AsReference(L, index);
    if (!found)
        return static_cast<Object*>(tolua_tousertype(L, index, fallback));
    const ScriptObjectReference& reference = *found;
    if (reference.object) {
        // Asked of the registry, never of the object: it may be freed memory.
        // Id 0: no object lives there (also for a reference made for an
        // object already gone, pushed out of a collection that outlived its
        // item). Switching the check off skips only the comparison of ids:
        // freed memory is never handed on.
        const int id = LiveObjects::FindId(reference.object);
        if (id == 0 || (CheckDestroyedObjects && id != reference.objectId))
            luaL_error(L, "Attempt to access destroyed Zobrel::Object (object id: %d, reference id: %d)", id,
                reference.objectId);
    }
    return reference.object;
}

void SetDestroyedObjectCheck(bool on) { CheckDestroyedObjects = on; }

bool IsDestroyedObjectCheckOn() { return CheckDestroyedObjects; }

void LuaPushBox2DType(lua_State* L, void* object, const char* typeName, std::uint32_t generation)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    if (std::strncmp(typeName, "b2", 2) != 0)
        PanicErrorString(__FILE__, __LINE__, Sprintf("LuaPushBox2DType error: box2d type expected (%s)", typeName));
    const char* className = Box2DClassName(object, typeName);
    if (!className)
        PanicErrorString(__FILE__, __LINE__, Sprintf("LuaPushBox2DType failed: unknown type (%s)", typeName));
    lua_getfield(L, LUA_REGISTRYINDEX, className);
    if (!lua_istable(L, -1))
        PanicErrorString(__FILE__, __LINE__, Sprintf("LuaPushBox2DType failed: no metatable for type %s", typeName));
    lua_pop(L, 1);
    LuaPushBox2DValue(L, object, className, generation);
}

void LuaPushBox2DValue(lua_State* L, void* object, const char* className, std::uint32_t generation)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, className);
    if (!lua_istable(L, -1))
        PanicErrorString(
            __FILE__, __LINE__, Sprintf("LuaPushBox2DValue failed: no metatable for type %s", className));
    // Box2D reuses a destroyed object's memory at once, for an object of
    // any kind of the same size: a value cached for the address may be of
    // an object gone, or typed as another kind.
    PushCachedReference(
        L, object,
        [L, generation](int cached) {
            if (LuaToBox2DGeneration(L, cached).value_or(0) != generation)
                return false;
            const bool typed = lua_getmetatable(L, cached);
            const bool sameClass = typed && lua_rawequal(L, -1, cached - 2);
            if (typed)
                lua_pop(L, 1);
            if (!sameClass) {
                lua_pushvalue(L, cached - 2);
                lua_setmetatable(L, cached);
            }
            return true;
        },
        [object, generation](ScriptObjectReference& fresh) {
            fresh = { static_cast<Object*>(object), static_cast<std::int32_t>(generation) };
        });
}

std::optional<std::uint32_t> LuaToBox2DGeneration(lua_State* L, int index)
{
    const ScriptObjectReference* reference = AsReference(L, index);
    if (!reference)
        return std::nullopt;
    return static_cast<std::uint32_t>(reference->objectId);
}

const Vector2* LuaToVector2(lua_State* L, int index)
{
    // The library's check takes absolute indices only.
    index = LuaAbsoluteIndex(L, index);
    tolua_Error error;
    if (lua_type(L, index) != LUA_TUSERDATA || !tolua_isusertype(L, index, "const Zobrel::Vector2", 0, &error))
        return nullptr;
    // An element of a shape is read only while the shape lives; a deleted
    // vector holds null.
    return static_cast<const Vector2*>(ElementReference::PointerOf(L, index));
}

const std::vector<Vector2>& LuaToVector2Array(lua_State* L, int index)
{
    if (lua_istable(L, index)) {
        const int count = static_cast<int>(lua_objlen(L, index));
        Vector2Buffer.resize(static_cast<size_t>(count));
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(L, index, i);
            Vector2Buffer[static_cast<size_t>(i - 1)] = ToVector2(L, -1, index);
            lua_pop(L, 1);
        }
    } else {
        Vector2Buffer.assign(1, ToVector2(L, index, index));
    }
    return Vector2Buffer;
}

} // namespace Zobrel
