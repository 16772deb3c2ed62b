#include "Bindings/Lua__ApplicationListener.h"

namespace Zobrel {

bool Lua__ApplicationListener::CallScript(const char* name)
{
    if (!instance_.PushMethod(name))
        return false;
    instance_.Call(0);
    return true;
}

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
    if (!CallScript("OnClose"))
        ApplicationListener::OnClose();
}

void Lua__ApplicationListener::OnInputDeviceListChange()
{
    if (!CallScript("OnInputDeviceListChange"))
        ApplicationListener::OnInputDeviceListChange();
}

void Lua__ApplicationListener::OnGainFocus()
{
    if (!CallScript("OnGainFocus"))
        ApplicationListener::OnGainFocus();
}

void Lua__ApplicationListener::OnLoseFocus()
{
    if (!CallScript("OnLoseFocus"))
        ApplicationListener::OnLoseFocus();
}

} // namespace Zobrel
