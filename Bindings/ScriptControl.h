#pragma once

#include "Bindings/ScriptGraphic.h"
#include "Common/Input/InputEvent.h"
#include "Common/Scene/Control.h"

namespace Zobrel {

// The control operations a script may take over, on top of those of any
// graphic (see ScriptGraphic). Input events reach the script as read-only
// copies, which a script may keep past the call.
template <class Base>
class ScriptControl : public ScriptGraphic<Base> {
public:
    void DoFocusedInput(const InputEvent& event) override
    {
        const BusyHold busy(this);
        if (!ScriptTakesInput("DoFocusedInput", event))
            Base::DoFocusedInput(event);
    }

    void DoModalInput(const InputEvent& event) override
    {
        const BusyHold busy(this);
        if (!ScriptTakesInput("DoModalInput", event))
            Base::DoModalInput(event);
    }

    void DoOtherInput(const InputEvent& event) override
    {
        const BusyHold busy(this);
        if (!ScriptTakesInput("DoOtherInput", event))
            Base::DoOtherInput(event);
    }

    bool WantFocus() override
    {
        const BusyHold busy(this);
        ScriptMethodCall call = this->instance_.PushMethod("WantFocus");
        return call ? call.CallForTruth(0) : Base::WantFocus();
    }

    bool WantInput() override
    {
        const BusyHold busy(this);
        ScriptMethodCall call = this->instance_.PushMethod("WantInput");
        return call ? call.CallForTruth(0) : Base::WantInput();
    }

private:
    bool ScriptTakesInput(const char* name, const InputEvent& event)
    {
        ScriptMethodCall call = this->instance_.PushMethod(name);
        if (!call)
            return false;
        call.PushConstReference(&event, "const Zobrel::InputEvent");
        call.Call(1);
        return true;
    }
};

} // namespace Zobrel
