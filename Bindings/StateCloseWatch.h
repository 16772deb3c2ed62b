#pragma once

#include <lua.hpp>

namespace Zobrel {

// Makes `onClose` run when the state closes, once per `key`: a value only
// the registry holds (under `key`) is collected when the state closes and
// never earlier, while the state is still usable. True when the watch is
// new, false when the state already had it.
bool WatchStateClose(lua_State* L, const char* key, lua_CFunction onClose);

} // namespace Zobrel
