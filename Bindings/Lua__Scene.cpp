/*
 * Routes the skinned controls' notifications to a script scene. Each override asks the script
 * first and falls back to Scene's own handling when the bound value has no method of that name.
 */
#include "Bindings/Lua__Scene.h"

#include "Common/Actors/Button.h"
#include "Common/Actors/Edit.h"
#include "Common/Actors/Slider.h"

namespace Zobrel {

bool Lua__Scene::ScriptTakesNotification(const char* name, Object* control)
{
    // The control that sent the notification goes on when it returns.
    const BusyHold busy(this);
    const BusyHold busySender(control);
    ScriptMethodCall call = instance_.PushMethod(name);
    // Without a script method, the caller runs the engine's handling instead.
    if (!call)
        return false;
    call.PushObject(control);
    call.Call(1);
    return true;
}

void Lua__Scene::OnButtonClick(Button* button)
{
    if (!ScriptTakesNotification("OnButtonClick", button))
        Scene::OnButtonClick(button);
}

void Lua__Scene::OnSliderChange(Slider* slider)
{
    if (!ScriptTakesNotification("OnSliderChange", slider))
        Scene::OnSliderChange(slider);
}

void Lua__Scene::OnEditChange(Edit* edit)
{
    if (!ScriptTakesNotification("OnEditChange", edit))
        Scene::OnEditChange(edit);
}

} // namespace Zobrel
