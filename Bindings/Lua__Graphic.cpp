/*
 * Reads a script's GetDefaultSize result off the stack and gives scripts Graphic's own size and
 * cursor operations.
 */
#include "Bindings/Lua__Graphic.h"

#include "Common/App/ScriptObjects.h"

#include <lua.hpp>

namespace Zobrel {

Vector2 PopScriptDefaultSize(lua_State* L)
{
    const Vector2* size = LuaToVector2(L, -1);
    if (!size) {
        lua_pop(L, 1);
        luaL_error(L, "GetDefaultSize must return a Zobrel::Vector2");
    }
    // Copied before the pop: once popped, the script's vector may be collected and the pointer
    // would dangle.
    const Vector2 copy = *size;
    lua_pop(L, 1);
    return copy;
}

Vector2 Lua__Graphic::Graphic__GetDefaultSize() { return Graphic::GetDefaultSize(); }

void Lua__Graphic::Graphic__SetCursor(int deviceSlot, Graphic* cursor) { Graphic::SetCursor(deviceSlot, cursor); }

} // namespace Zobrel
