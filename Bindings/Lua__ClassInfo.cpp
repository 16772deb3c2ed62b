#include "Bindings/Lua__ClassInfo.h"

#include "Bindings/EngineOwnership.h"
#include "Common/App/ScriptObjects.h"
#include "Common/Core/Strings.h"
#include "Common/Objects/Object.h"

#include <lua.hpp>
#include <tolua++.h>

namespace Zobrel {

Lua__ClassInfo::Lua__ClassInfo(const std::string& name, ClassInfo* base)
    : ClassInfo(name, base, nullptr, nullptr, false)
{
}

Object* Lua__ClassInfo::CreateInstance()
{
    // The script may delete this class; it is freed once the call is done.
    const BusyHold busy(this);
    ScriptMethodCall call = instance_.PushMethod("CreateInstance");
    if (!call)
        return ClassInfo::CreateInstance();
    lua_State* L = call.CallForResult(0);
    const int result = lua_gettop(L); // the binding library's checks take absolute indices only
    tolua_Error error;
    Object* object = nullptr;
    // Any other userdata would be read as a pointer to something else.
    if (tolua_isusertype(L, result, "Zobrel::Object", 0, &error))
        object = LuaToObject(L, result, nullptr);
    lua_pop(L, 1);
    // The caller owns what it gets, and frees it: anything another owner
    // holds (Lua included) would be freed twice.
    if (!object)
        return nullptr;
    if (object->GetOwnerRecord().HasOwner())
        instance_.RaiseScriptError(Sprintf("CreateInstance of '%s' must return a new object that nobody owns; %s "
                                           "(object %d) already has an owner: %s",
            GetClassName().c_str(), object->GetClassName().c_str(), object->GetObjectId(),
            object->GetOwnerRecord().DescribeOwner().c_str()));
    // The engine reads and writes this class's properties in what it gets.
    const ClassInfo* engineClass = EngineClassOf(this);
    if (engineClass && !object->IsKindOf(engineClass))
        instance_.RaiseScriptError(Sprintf("CreateInstance of '%s' must return an object of its class; %s (object "
                                           "%d) is no %s",
            GetClassName().c_str(), object->GetClassName().c_str(), object->GetObjectId(),
            engineClass->GetClassName().c_str()));
    return object;
}

Object* Lua__ClassInfo::ClassInfo__CreateInstance() { return ClassInfo::CreateInstance(); }

// Every engine class has a factory (an abstract one's is fatal); a class
// made at run time has none.
bool IsScriptClass(const ClassInfo* info) { return !info->GetFactory(); }

const ClassInfo* EngineClassOf(const ClassInfo* info)
{
    while (info && IsScriptClass(info))
        info = info->GetBaseClassInfo();
    return info;
}

} // namespace Zobrel
