#include "Bindings/Lua__Object.h"

namespace Zobrel {

void Lua__Object::ToLuaEnforceClassWrapper() { instance_.CallMethod("ToLuaEnforceClassWrapper"); }

} // namespace Zobrel
