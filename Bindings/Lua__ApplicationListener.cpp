/*
 * Each notification asks the script instance for its method and, when the script gives none, runs
 * ApplicationListener's own handling instead.
 */
#include "Bindings/Lua__ApplicationListener.h"

namespace Zobrel {

// Each notification holds the listener busy from the look-up of its method
// on: the script may delete it in either.

void Lua__ApplicationListener::OnUpdate(int milliseconds)
{
    // The hold is made before the look-up, so it covers the script call and the fallback alike.
    const BusyHold<ApplicationListener> busy(this);
    ScriptMethodCall call = instance_.PushMethod("OnUpdate");
    // Without a script method, the engine's handling runs; otherwise the milliseconds are pushed
    // as the call's single argument.
    if (!call) {
        ApplicationListener::OnUpdate(milliseconds);
        return;
    }
    call.PushInteger(milliseconds);
    call.Call(1);
}

void Lua__ApplicationListener::OnClose()
{
    const BusyHold<ApplicationListener> busy(this);
    // When CallMethod reports false, the base class's handling runs in its place.
    if (!instance_.CallMethod("OnClose"))
        ApplicationListener::OnClose();
}

void Lua__ApplicationListener::OnInputDeviceListChange()
{
    const BusyHold<ApplicationListener> busy(this);
    if (!instance_.CallMethod("OnInputDeviceListChange"))
        ApplicationListener::OnInputDeviceListChange();
}

void Lua__ApplicationListener::OnGainFocus()
{
    const BusyHold<ApplicationListener> busy(this);
    if (!instance_.CallMethod("OnGainFocus"))
        ApplicationListener::OnGainFocus();
}

void Lua__ApplicationListener::OnLoseFocus()
{
    const BusyHold<ApplicationListener> busy(this);
    if (!instance_.CallMethod("OnLoseFocus"))
        ApplicationListener::OnLoseFocus();
}

} // namespace Zobrel
