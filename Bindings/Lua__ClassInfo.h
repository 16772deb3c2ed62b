#pragma once

#include "Bindings/ToluaBase.h"
#include "Common/Objects/ClassInfo.h"

namespace Zobrel {

// A class a script defines: registered under its name like an engine class,
// without a factory; its instances come from the script's "CreateInstance".
class Lua__ClassInfo : public ClassInfo {
public:
    Lua__ClassInfo(const std::string& name, ClassInfo* base);

    void tolua__set_instance(lua_State* L, int index) { instance_.SetInstance(L, index); }

    // The object the script returned; null for anything but a script object.
    Object* CreateInstance() override;
    Object* ClassInfo__CreateInstance();

private:
    ToluaBase instance_;
};

} // namespace Zobrel
