#pragma once

#include "Bindings/ScriptGraphic.h"

namespace Zobrel {

// The graphic a script implements. Only the graphic's own operations have
// base-call functions: an "Update" override has no way back to the engine's.
class Lua__Graphic : public ScriptGraphic<Graphic> {
public:
    Vector2 Graphic__GetDefaultSize();
    void Graphic__SetCursor(int deviceSlot, Graphic* cursor);
};

} // namespace Zobrel
