/*
 * Copies a character into a malloc'd block that Lua's collector owns, and finds an event's device
 * through the input system, giving none when no system instance exists.
 */
#include "Bindings/InputScripting.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstdlib>
#include <new>

namespace Zobrel {

void ToluaPushCopy(lua_State* L, const wchar_t& character, const char* typeName)
{
    void* copy = std::malloc(sizeof(wchar_t));
    if (!copy)
        throw std::bad_alloc();
    *static_cast<wchar_t*>(copy) = character;
    tolua_pushusertype(L, copy, typeName);
    // Registering the pushed userdata for collection hands the copy to Lua.
    tolua_register_gc(L, lua_gettop(L));
}

InputDevice* FindEventDevice(const InputEvent* self)
{
    InputSystem* system = InputSystem::GetInstance();
    return system ? system->FindDevice(self->deviceType, self->deviceIndex) : nullptr;
}

} // namespace Zobrel
