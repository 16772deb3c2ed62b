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
    // It must be new, nobody's, and of this class's engine class.
    Object* CreateInstance() override;
    Object* ClassInfo__CreateInstance();

private:
    ToluaBase instance_;
};

// Whether a script made the class description (a Lua__ClassInfo, or a plain
// description).
bool IsScriptClass(const ClassInfo* info);
// The engine class a script class derives from, or the class itself; null
// for a script class with no engine class below it.
const ClassInfo* EngineClassOf(const ClassInfo* info);

} // namespace Zobrel
