#include "Bindings/Lua__ObjectCollectionInfo.h"

#include <lua.hpp>
#include <tolua++.h>

namespace Zobrel {

namespace {

    constexpr const char* GetCollectionOperation = "Zobrel::ObjectCollectionInfo::GetCollection";

} // namespace

ObjectCollection* Lua__ObjectCollectionInfo::GetCollection(const Object* owner) const
{
    // The script may free the record's class, and the class its records:
    // this one goes once the call is done (Common/Objects/BusyHold.h).
    const BusyHold busy(this);
    ScriptMethodCall call = instance_.PushMethod("GetCollection");
    if (!call)
        instance_.AbstractCall(GetCollectionOperation);
    call.PushObject(const_cast<Object*>(owner));
    lua_State* L = call.CallForResult(1);
    const int result = lua_gettop(L); // the binding library's checks take absolute indices only
    tolua_Error error;
    ObjectCollection* collection = nullptr;
    if (tolua_isusertype(L, result, "Zobrel::ObjectCollection", 0, &error))
        collection = static_cast<ObjectCollection*>(tolua_tousertype(L, result, nullptr));
    lua_pop(L, 1);
    if (!collection)
        luaL_error(L, "%s of '%s' gave no collection", GetCollectionOperation, GetName().c_str());
    return collection;
}

ObjectCollection* Lua__ObjectCollectionInfo::ObjectCollectionInfo__GetCollection(lua_State* L, const Object*) const
{
    luaL_error(L, "%s: '%s' has no collection of its own", GetCollectionOperation, GetName().c_str());
    return nullptr;
}

} // namespace Zobrel
