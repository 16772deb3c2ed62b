#pragma once

#include "Bindings/ToluaBase.h"
#include "Common/Storage/ProfileSystem.h"

namespace Zobrel {

// The profile system's script face. Scripts never make one; they reach the
// interface's own answer through the base-call function.
class Lua__ProfileSystem : public ProfileSystem {
public:
    void tolua__set_instance(lua_State* L, int index) { instance_.SetInstance(L, index); }

    // The interface's answer, not the platform's profile path.
    std::string ProfileSystem__GetProfilePath() { return ProfileSystem::GetProfilePath(); }

private:
    ToluaBase instance_;
};

} // namespace Zobrel
