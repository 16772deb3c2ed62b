#include "Bindings/EngineOwnership.h"

#include "Bindings/BoundTypeCache.h"
#include "Bindings/Lua__ClassInfo.h"
#include "Bindings/ObjectCast.h"
#include "Bindings/ToluaBase.h"
#include "Bindings/ValueUserdata.h"
#include "Common/App/ApplicationListener.h"
#include "Common/App/ElementReference.h"
#include "Common/App/ScriptObjects.h"
#include "Common/Objects/CollectionInfo.h"
#include "Common/Objects/LiveObjects.h"
#include "Common/Objects/Object.h"
#include "Common/Objects/PropertyInfo.h"
#include "Common/Objects/RecordScriptValues.h"

#include <lua.hpp>
#include <tolua++.h>

#include <string>
#include <unordered_map>

namespace Zobrel {

namespace {

    // By address: the class name each script-made value that is not an
    // engine object was made as (engine objects go by their owner records),
    // until the script destroys it or a class takes it over. Never
    // destroyed: the engine's records tell the script interface as they go
    // (RecordScriptValues), and they go at exit, after any static made later.
    std::unordered_map<const void*, std::string>& ScriptValues()
    {
        static auto* values = new std::unordered_map<const void*, std::string>;
        return *values;
    }

    bool HasCollector(lua_State* L, int index)
    {
        if (!lua_getmetatable(L, index))
            return false;
        lua_pushliteral(L, ".collector");
        lua_rawget(L, -2);
        const bool found = !lua_isnil(L, -1);
        lua_pop(L, 2);
        return found;
    }

    std::string DescribeScriptValue(const void*) { return "a script value"; }

    // Lua releases it: its collector asks the record, and frees only what
    // Lua still owns.
    void ReleaseScriptValue(void*, void*) {}

    const OwnerType SCRIPT_VALUE_OWNER { OwnerKind::SCRIPT_VALUE, &DescribeScriptValue, &ReleaseScriptValue };

    // The metatable the userdata at `index` is registered for collection
    // under; false, with nothing pushed, when Lua does not own it.
    bool PushCollectedMetatable(lua_State* L, int index)
    {
        lua_pushliteral(L, "tolua_gc");
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_istable(L, -1)) {
            lua_pushlightuserdata(L, PointerOf(L, index));
            lua_rawget(L, -2);
            lua_remove(L, -2);
            if (lua_istable(L, -1))
                return true;
        }
        lua_pop(L, 1);
        return false;
    }

    bool MadeAsItIs(lua_State* L, int index)
    {
        const auto made = ScriptValues().find(PointerOf(L, index));
        return made != ScriptValues().end() && made->second == tolua_typename(L, index);
    }

    bool OwnedByScriptAsItIs(lua_State* L, int index)
    {
        return LuaOwnsAsItsOwnClass(L, index) || MadeAsItIs(L, index);
    }

    // The owner record of a value that carries one without being an engine
    // object (an application listener); null for any other value.
    const OwnerRecord* ValueOwnerRecord(lua_State* L, int index)
    {
        if (!BoundTypeCache::IsOfType(L, index, "const Zobrel::ApplicationListener"))
            return nullptr;
        return &static_cast<const ApplicationListener*>(PointerOf(L, index))->GetOwnerRecord();
    }

    constexpr const char* RecordTypes[] = { "const Zobrel::ClassInfo", "const Zobrel::PropertyInfo",
        "const Zobrel::CollectionInfo" };

    bool IsRecordValue(lua_State* L, int index)
    {
        for (const char* record : RecordTypes) {
            if (BoundTypeCache::IsOfType(L, index, record))
                return true;
        }
        return false;
    }

    // Stack: a value cache. The record's value there, if any, names nothing
    // from now on and leaves the cache.
    void ForgetCachedValue(lua_State* L, const void* record)
    {
        lua_pushlightuserdata(L, const_cast<void*>(record));
        lua_rawget(L, -2);
        // The binding library's checks take absolute indices only.
        if (lua_type(L, -1) == LUA_TUSERDATA && IsRecordValue(L, lua_gettop(L))) {
            *static_cast<void**>(lua_touserdata(L, -1)) = nullptr;
            lua_pushlightuserdata(L, const_cast<void*>(record));
            lua_pushnil(L);
            lua_rawset(L, -4);
        }
        lua_pop(L, 1);
    }

    // A record is going: its script values, in the caches of the record
    // classes (the non-const ones have their own) and the common one (the
    // const ones), name nothing any more.
    void ForgetRecordValues(const void* record)
    {
        ForgetScriptValue(record);
        lua_State* L = ToluaBase::GetMainState();
        if (!L)
            return;
        const int top = lua_gettop(L);
        for (const char* type : RecordTypes) {
            luaL_getmetatable(L, type + 6); // the class's own, without "const "
            if (lua_istable(L, -1)) {
                lua_pushliteral(L, "tolua_ubox");
                lua_rawget(L, -2);
                if (lua_istable(L, -1))
                    ForgetCachedValue(L, record);
            }
            lua_settop(L, top);
        }
        lua_pushliteral(L, "tolua_ubox");
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_istable(L, -1))
            ForgetCachedValue(L, record);
        lua_settop(L, top);
    }

    int TakeOwnership(lua_State* L)
    {
        // Nothing a bound class made: no object to take.
        if (lua_type(L, 1) == LUA_TUSERDATA && !IsBoundUserdata(L, 1)) {
            lua_pushboolean(L, 0);
            return 1;
        }
        // An element is its owner's: the library's guard answers false.
        if (!ElementReference::From(L, 1)) {
            CheckScriptMayDestroy(L, 1, "takeownership");
            // The library would free the object as raw memory.
            if (lua_type(L, 1) == LUA_TUSERDATA && !IsValueUserdata(L, 1) && !HasCollector(L, 1))
                luaL_error(L, "takeownership: %s has no collector", tolua_typename(L, 1));
        }
        Object* object = nullptr;
        if (IsObjectReference(L, 1))
            object = LuaToObject(L, 1, nullptr);
        const int objectId = object ? object->GetObjectId() : 0;
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 1);
        lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
        // The call allocates, and a collector run there may have freed the
        // object (with the Lua-owned parent it was a child of).
        if (object && LiveObjects::FindId(object) == objectId)
            NoteLuaOwnership(object);
        return lua_gettop(L);
    }

} // namespace

bool LuaOwnsAsItsOwnClass(lua_State* L, int index)
{
    const int top = lua_gettop(L);
    const bool owned = PushCollectedMetatable(L, index) && lua_getmetatable(L, index) && lua_rawequal(L, -1, -2);
    lua_settop(L, top);
    return owned;
}

bool LuaOwnsAsItsClassOrABase(lua_State* L, int index)
{
    if (!PushCollectedMetatable(L, index))
        return false;
    lua_rawget(L, LUA_REGISTRYINDEX);
    tolua_Error error;
    const bool owned = lua_type(L, -1) == LUA_TSTRING && tolua_isusertype(L, index, lua_tostring(L, -1), 0, &error);
    lua_pop(L, 1);
    return owned;
}

void NoteLuaOwnership(Object* object)
{
    if (object && !object->GetOwnerRecord().IsEngineHeld())
        object->GetOwnerRecord().Take(SCRIPT_VALUE_OWNER, nullptr, object, "A script value");
}

void CheckMayTakeOwnership(lua_State* L, const Object* object, const char* action)
{
    const std::string refusal = DescribeOwnerRefusal(object);
    if (!refusal.empty())
        luaL_error(L, "%s: %s", action, refusal.c_str());
}

void NoteScriptValue(const void* value, const char* typeName) { ScriptValues().insert_or_assign(value, typeName); }

void ForgetScriptValue(const void* value) { ScriptValues().erase(value); }

namespace {

    // An engine object goes by its owner record, whatever class it is seen
    // as; a destroyed one is the script's error, before its memory is
    // looked at.
    bool ObjectKeptFromScripts(lua_State* L, int index)
    {
        return !IsObjectReference(L, index) || LuaToObject(L, index, nullptr)->GetOwnerRecord().KeepsFromScripts();
    }

    // A class, property or collection record is the script's while the
    // script has it as it is and nothing else holds it: no class took the
    // property or collection record over, and the class is no engine class.
    // In this order: only what the script has as it is surely points at a
    // record of its class.
    bool RecordKeptFromScripts(lua_State* L, int index)
    {
        if (!OwnedByScriptAsItIs(L, index))
            return true;
        const void* record = PointerOf(L, index);
        if (BoundTypeCache::IsOfType(L, index, "const Zobrel::PropertyInfo"))
            return static_cast<const PropertyInfo*>(record)->GetOwnerRecord().HasOwner();
        if (BoundTypeCache::IsOfType(L, index, "const Zobrel::CollectionInfo"))
            return static_cast<const CollectionInfo*>(record)->GetOwnerRecord().HasOwner();
        return !IsScriptClass(static_cast<const ClassInfo*>(record));
    }

    // Any other value is the script's only as the class it was made as or
    // Lua owns it as, while nothing of the engine holds it (an installed
    // application listener).
    bool ValueKeptFromScripts(lua_State* L, int index)
    {
        if (const OwnerRecord* owner = ValueOwnerRecord(L, index); owner && owner->KeepsFromScripts())
            return true;
        return !HasCollector(L, index) || !OwnedByScriptAsItIs(L, index);
    }

} // namespace

bool IsEngineOwned(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || IsValueUserdata(L, index) || !PointerOf(L, index))
        return false;
    if (BoundTypeCache::IsOfType(L, index, "const Zobrel::Object"))
        return ObjectKeptFromScripts(L, index);
    if (IsRecordValue(L, index))
        return RecordKeptFromScripts(L, index);
    return ValueKeptFromScripts(L, index);
}

void CheckScriptMayDestroy(lua_State* L, int index, const char* action)
{
    if (!IsEngineOwned(L, index))
        return;
    // (Only a bound value with a pointer is engine-owned.)
    const OwnerRecord* owner = ValueOwnerRecord(L, index);
    if (owner && owner->HasOwner()) {
        luaL_error(L, "%s: the engine owns this %s: %s", action, tolua_typename(L, index),
            owner->DescribeOwner().c_str());
    }
    luaL_error(L, "%s: the engine owns this %s", action, tolua_typename(L, index));
}

void ForgetDestroyedValue(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA)
        return;
    void*& pointer = *static_cast<void**>(lua_touserdata(L, index));
    ForgetScriptValue(pointer);
    if (!lua_getmetatable(L, index))
        lua_pushnil(L);
    PushValueCache(L);
    lua_remove(L, -2);
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, pointer);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    pointer = nullptr;
}

void GuardEngineOwnership(lua_State* L)
{
    RecordScriptValues::SetForgetter(&ForgetRecordValues);
    lua_getglobal(L, "tolua");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "takeownership");
        lua_pushcclosure(L, &TakeOwnership, 1);
        lua_setfield(L, -2, "takeownership");
    }
    lua_pop(L, 1);
}

} // namespace Zobrel
