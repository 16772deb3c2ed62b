#include "Bindings/Lua__ClassInfo.h"

#include "Common/App/ScriptObjects.h"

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
    if (!instance_.PushMethod("CreateInstance"))
        return ClassInfo::CreateInstance();
    lua_State* L = instance_.CallForResult(0);
    const int result = lua_gettop(L); // the binding library's checks take absolute indices only
    tolua_Error error;
    Object* object = nullptr;
    // Any other userdata would be read as a pointer to something else.
    if (tolua_isusertype(L, result, "Zobrel::Object", 0, &error))
        object = LuaToObject(L, result, nullptr);
    lua_pop(L, 1);
    return object;
}

Object* Lua__ClassInfo::ClassInfo__CreateInstance() { return ClassInfo::CreateInstance(); }

} // namespace Zobrel
