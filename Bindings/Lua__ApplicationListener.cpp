#include "Bindings/Lua__ApplicationListener.h"

namespace Zobrel {

void Lua__ApplicationListener::OnUpdate(int milliseconds)
{
    if (!instance_.PushMethod("OnUpdate")) {
        ApplicationListener::OnUpdate(milliseconds);
        return;
    }
    instance_.PushInteger(milliseconds);
    instance_.Call(1);
}

void Lua__ApplicationListener::OnClose()
{
    if (!instance_.CallMethod("OnClose"))
        ApplicationListener::OnClose();
}

void Lua__ApplicationListener::OnInputDeviceListChange()
{
    if (!instance_.CallMethod("OnInputDeviceListChange"))
        ApplicationListener::OnInputDeviceListChange();
}

void Lua__ApplicationListener::OnGainFocus()
{
    if (!instance_.CallMethod("OnGainFocus"))
        ApplicationListener::OnGainFocus();
}

void Lua__ApplicationListener::OnLoseFocus()
{
    if (!instance_.CallMethod("OnLoseFocus"))
        ApplicationListener::OnLoseFocus();
}

} // namespace Zobrel
