#include "Bindings/ScriptBindings.h"

#include "Bindings/ToluaBase.h"

#include <lua.hpp>

// Made by tolua++ from the package files.
int tolua_Vandril_open(lua_State* L);

namespace Zobrel {

void OpenScriptBindings(lua_State* L)
{
    ToluaBase::SetMainState(L);
    tolua_Vandril_open(L);
}

} // namespace Zobrel
