#pragma once

#include "Bindings/ScriptActor.h"
#include "Common/Scene/Graphic.h"

namespace Zobrel {

// Reads the Vector2 a script "GetDefaultSize" returned and pops it; anything
// else is the script's error, as the engine has no size to use.
Vector2 PopScriptDefaultSize(lua_State* L);

// The graphic operations a script may take over, on top of those of any
// actor (see ScriptActor).
template <class Base>
class ScriptGraphic : public ScriptActor<Base> {
public:
    Vector2 GetDefaultSize() override
    {
        const BusyHold busy(this);
        ScriptMethodCall call = this->instance_.PushMethod("GetDefaultSize");
        if (!call)
            return Base::GetDefaultSize();
        return PopScriptDefaultSize(call.CallForResult(0));
    }

    void SetCursor(int deviceSlot, Graphic* cursor) override
    {
        const BusyHold busy(this);
        ScriptMethodCall call = this->instance_.PushMethod("SetCursor");
        if (!call)
            return Base::SetCursor(deviceSlot, cursor);
        call.PushInteger(deviceSlot);
        call.PushObject(cursor);
        call.Call(2);
    }
};

} // namespace Zobrel
