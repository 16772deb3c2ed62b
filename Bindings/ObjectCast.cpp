/*
 * Implements the engine-object branch of the script cast. PushObjectCast first checks two things:
 * whether the target name is a bound class derived from the engine object class, and whether the
 * value is a genuine object reference. Callback classes are then checked against the object itself
 * with dynamic_cast. Other classes go through the binding library's own type test on the existing
 * value. A cast of this kind therefore never yields a new pointer of an unchecked class.
 */
#include "Bindings/ObjectCast.h"

#include "Bindings/BoundTypeCache.h"
#include "Bindings/Lua__Actor.h"
#include "Bindings/Lua__Control.h"
#include "Bindings/Lua__Graphic.h"
#include "Bindings/Lua__Object.h"
#include "Bindings/Lua__Scene.h"
#include "Common/App/ScriptObjects.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstring>
#include <string>

namespace Zobrel {

namespace {

    // The callback classes are bound without classes of their own in the
    // object model: only the object itself tells whether it is one.
    bool IsCallbackObject(const Object* object, const char* typeName)
    {
        // Type names may carry a "const " prefix; skipping its six characters lets "const
        // Zobrel::Lua__Actor" match the same entry as "Zobrel::Lua__Actor".
        const std::string name = std::strncmp(typeName, "const ", 6) == 0 ? typeName + 6 : typeName;
        if (name == "Zobrel::Lua__Actor")
            return dynamic_cast<const Lua__Actor*>(object);
        if (name == "Zobrel::Lua__Graphic")
            return dynamic_cast<const Lua__Graphic*>(object);
        if (name == "Zobrel::Lua__Control")
            return dynamic_cast<const Lua__Control*>(object);
        if (name == "Zobrel::Lua__Scene")
            return dynamic_cast<const Lua__Scene*>(object);
        if (name == "Zobrel::Lua__Object")
            return dynamic_cast<const Lua__Object*>(object);
        return false;
    }

    bool IsEngineObjectClass(lua_State* L, const char* typeName)
    {
        luaL_getmetatable(L, typeName);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            return false;
        }
        // A bare value of the class, only to ask the library about the class.
        *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = nullptr;
        // The stack is now metatable, userdata; moving the userdata below the metatable lets
        // lua_setmetatable pop the metatable onto it, leaving only the userdata for the test and
        // the final pop.
        lua_insert(L, -2);
        lua_setmetatable(L, -2);
        const bool isObjectClass = BoundTypeCache::IsOfType(L, lua_gettop(L), "const Zobrel::Object");
        lua_pop(L, 1);
        return isObjectClass;
    }

} // namespace

bool IsObjectReference(lua_State* L, int index)
{
    // The size check turns away a userdata smaller than a reference before the type test, so a
    // tiny userdata given an engine-object metatable is never read as one.
    return lua_type(L, index) == LUA_TUSERDATA && lua_objlen(L, index) >= sizeof(ScriptObjectReference)
        && BoundTypeCache::IsOfType(L, index, "const Zobrel::Object");
}

bool PushObjectCast(lua_State* L, int value, const char* typeName)
{
    const bool toObjectClass = IsEngineObjectClass(L, typeName);
    const bool ofObject = IsObjectReference(L, value);
    if (!toObjectClass && !ofObject)
        return false;
    // Only one side being an engine object means the cast cannot hold, for example a number cast
    // to Zobrel::Actor, so nil is pushed instead of the library's cast.
    if (!toObjectClass || !ofObject) {
        lua_pushnil(L);
        return true;
    }
    Object* object = LuaToObject(L, value, nullptr); // a destroyed object is the script's error
    // Callback classes are recognised by "Lua__" anywhere in the name; a null object or one of
    // another class gives nil.
    if (std::strstr(typeName, "Lua__")) {
        if (object && IsCallbackObject(object, typeName))
            LuaPushObject(L, object, typeName);
        else
            lua_pushnil(L);
        return true;
    }
    tolua_Error error;
    // The value is pushed as it is, only when the library already sees it as of typeName, so the
    // object keeps its single script value.
    if (tolua_isusertype(L, value, typeName, 0, &error))
        lua_pushvalue(L, value);
    else
        lua_pushnil(L);
    return true;
}

} // namespace Zobrel
