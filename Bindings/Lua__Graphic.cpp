#include "Bindings/Lua__Graphic.h"

#include "Common/App/ElementReference.h"

#include <lua.hpp>
#include <tolua++.h>

namespace Zobrel {

Vector2 PopScriptDefaultSize(lua_State* L)
{
    // The binding library's checks take absolute indices only.
    const int result = lua_gettop(L);
    tolua_Error error;
    if (lua_isnil(L, result) || !tolua_isusertype(L, result, "const Zobrel::Vector2", 0, &error)) {
        lua_pop(L, 1);
        luaL_error(L, "GetDefaultSize must return a Zobrel::Vector2");
    }
    // The size may be an element of a shape that has gone since.
    const Vector2 size = *static_cast<const Vector2*>(ElementReference::PointerOf(L, result));
    lua_pop(L, 1);
    return size;
}

Vector2 Lua__Graphic::Graphic__GetDefaultSize() { return Graphic::GetDefaultSize(); }

void Lua__Graphic::Graphic__SetCursor(int deviceSlot, Graphic* cursor) { Graphic::SetCursor(deviceSlot, cursor); }

} // namespace Zobrel
