#include "Bindings/ScriptBindings.h"

#include "Bindings/BoundTypes.h"
#include "Bindings/ToluaBase.h"

#include <lua.hpp>
#include <tolua++.h>

// Made by tolua++ from the package files (Bindings/Packages), one a block.
int tolua_ValueTypes_open(lua_State* L);
int tolua_Utilities_open(lua_State* L);
int tolua_Strings_open(lua_State* L);
int tolua_Objects_open(lua_State* L);
int tolua_Animation_open(lua_State* L);
int tolua_Scene_open(lua_State* L);
int tolua_Actors_open(lua_State* L);
int tolua_Audio_open(lua_State* L);
int tolua_Input_open(lua_State* L);
int tolua_Sound_open(lua_State* L);
int tolua_Storage_open(lua_State* L);
int tolua_Variables_open(lua_State* L);
int tolua_Textures_open(lua_State* L);
int tolua_Controls_open(lua_State* L);
int tolua_Application_open(lua_State* L);
int tolua_Phone_open(lua_State* L);
int tolua_Steam_open(lua_State* L);
int tolua_PlayHaven_open(lua_State* L);

namespace Zobrel {

namespace {

    // In the order scripts see them registered: a later registration of a
    // name in the same table replaces an earlier one.
    constexpr lua_CFunction BlockOpeners[] = {
        tolua_ValueTypes_open,
        tolua_Utilities_open,
        tolua_Strings_open,
        tolua_Objects_open,
        tolua_Animation_open,
        tolua_Scene_open,
        tolua_Actors_open,
        tolua_Audio_open,
        tolua_Input_open,
        tolua_Sound_open,
        tolua_Storage_open,
        tolua_Variables_open,
        tolua_Textures_open,
        tolua_Controls_open,
        tolua_Application_open,
        tolua_Phone_open,
        tolua_Steam_open,
        tolua_PlayHaven_open,
    };

} // namespace

int OpenScriptBindings(lua_State* L)
{
    ToluaBase::SetMainState(L);
    tolua_open(L);
    RegisterBoundTypes(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    for (lua_CFunction open : BlockOpeners)
        open(L);
    tolua_endmodule(L);
    return 1;
}

} // namespace Zobrel
