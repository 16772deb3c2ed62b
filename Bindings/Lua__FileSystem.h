#pragma once

#include "Bindings/ToluaBase.h"
#include "Common/Storage/FileSystem.h"

namespace Zobrel {

// The file system's script face. Scripts never make one (the engine's file
// system is the platform's), so it stays abstract.
class Lua__FileSystem : public FileSystem {
public:
    void tolua__set_instance(lua_State* L, int index) { instance_.SetInstance(L, index); }

private:
    ToluaBase instance_;
};

} // namespace Zobrel
