/*
 * Opens the whole script package on one Lua state. It records the state as the main one, opens
 * tolua, and installs the guards for value userdata and engine ownership along with the bound type
 * registrations. It then opens each block of the table, in order, inside the global module, and
 * installs the index events last. GetScriptBlocks exposes the same table, so others can read the
 * order used.
 */
#include "Bindings/ScriptBindings.h"

#include "Bindings/BoundTypes.h"
#include "Bindings/Box2D/Box2DBlock.h"
#include "Bindings/EngineOwnership.h"
#include "Bindings/IndexEvents.h"
#include "Bindings/ToluaBase.h"
#include "Bindings/ValueUserdata.h"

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
    constexpr ScriptBlock Blocks[] = {
        { "ValueTypes", tolua_ValueTypes_open },
        { "Utilities", tolua_Utilities_open },
        { "Strings", tolua_Strings_open },
        { "Objects", tolua_Objects_open },
        { "Animation", tolua_Animation_open },
        { "Scene", tolua_Scene_open },
        { "Actors", tolua_Actors_open },
        { "Audio", tolua_Audio_open },
        { "Input", tolua_Input_open },
        { "Sound", tolua_Sound_open },
        { "Storage", tolua_Storage_open },
        { "Variables", tolua_Variables_open },
        { "Textures", tolua_Textures_open },
        { "Controls", tolua_Controls_open },
        { "Application", tolua_Application_open },
        { "Phone", tolua_Phone_open },
        { "Box2D", OpenBox2DBlock },
        { "Steam", tolua_Steam_open },
        { "PlayHaven", tolua_PlayHaven_open },
    };

} // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const ScriptBlock> GetScriptBlocks() { return Blocks; }

int OpenScriptBindings(lua_State* L)
{
    ToluaBase::SetMainState(L);
    tolua_open(L);
    GuardValueUserdata(L);
    GuardEngineOwnership(L);
    RegisterBoundTypes(L);
    // A null module name makes the global table the current module, so each block's registrations
    // land in it.
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    for (const ScriptBlock& block : Blocks)
        block.open(L);
    tolua_endmodule(L);
    // This runs after tolua_endmodule, once each block's classes and functions are registered.
    InstallIndexEvents(L);
    return 1;
}

} // namespace Zobrel
