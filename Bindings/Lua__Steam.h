#pragma once

#include "Bindings/ToluaBase.h"
#include "Common/App/Steam.h"

namespace Zobrel {

// The store service's script face. Scripts never make one; they reach the
// service's own answer through the base-call function.
class Lua__Steam : public Steam {
public:
    void tolua__set_instance(lua_State* L, int index) { instance_.SetInstance(L, index); }

    bool Steam__IsInitialized();

private:
    ToluaBase instance_;
};

} // namespace Zobrel
