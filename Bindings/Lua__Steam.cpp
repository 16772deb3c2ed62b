/*
 * Gives scripts Steam's own IsInitialized answer, whatever a script overrides.
 */
#include "Bindings/Lua__Steam.h"

namespace Zobrel {

bool Lua__Steam::Steam__IsInitialized() { return Steam::IsInitialized(); }

} // namespace Zobrel
