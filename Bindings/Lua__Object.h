#pragma once

#include "Bindings/ToluaBase.h"
#include "Common/Objects/Object.h"

namespace Zobrel {

// The plain object a script implements; scripts build their own classes of
// objects on it.
class Lua__Object : public Object {
public:
    void tolua__set_instance(lua_State* L, int index) { instance_.SetInstance(L, index); }

    void ToLuaEnforceClassWrapper() override;
    void Object__ToLuaEnforceClassWrapper() {}

private:
    ToluaBase instance_;
};

} // namespace Zobrel
