#pragma once

#include "Bindings/ToluaBase.h"
#include "Common/App/ApplicationListener.h"

namespace Zobrel {

// The application listener a script implements: each notification calls the
// bound script value's method of the same name when it has one.
class Lua__ApplicationListener : public ApplicationListener {
public:
    void tolua__set_instance(lua_State* L, int index) { instance_.SetInstance(L, index); }

    void OnUpdate(int milliseconds) override;
    void OnClose() override;
    void OnInputDeviceListChange() override;
    void OnGainFocus() override;
    void OnLoseFocus() override;

private:
    ToluaBase instance_;
};

} // namespace Zobrel
