#pragma once

namespace Zobrel {

// How the application tells the game about frames, closing and focus. Every
// notification does nothing here; the game's script overrides the ones it
// wants.
class ApplicationListener {
public:
    virtual ~ApplicationListener() = default;
    virtual void OnUpdate(int milliseconds) { (void)milliseconds; }
    virtual void OnClose() {}
    virtual void OnInputDeviceListChange() {}
    virtual void OnGainFocus() {}
    virtual void OnLoseFocus() {}
};

} // namespace Zobrel
