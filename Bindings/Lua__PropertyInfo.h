#pragma once

#include "Bindings/ToluaBase.h"
#include "Common/Objects/TypedPropertyInfo.h"

#include <string>

namespace Zobrel {

// A property of a script-defined class: its value lives wherever the script
// keeps it, so reading and writing run the bound value's "GetValue" and
// "SetValue". The object model uses it like any engine descriptor.
template <class T>
class ScriptPropertyInfo : public TypedPropertyInfo<T> {
public:
    ScriptPropertyInfo(const std::string& name, ClassInfo* ownerClass, int flags)
        : TypedPropertyInfo<T>(name, ownerClass, flags)
    {
    }

    void tolua__set_instance(lua_State* L, int index) { instance_.SetInstance(L, index); }

    // Without the script method: a script error once bound, the end of the
    // process before (there is no script to report to).
    T GetValue(const Object* object) const override;
    void SetValue(Object* object, T value) const override;

private:
    struct Holds;

    ToluaBase instance_;
};

extern template class ScriptPropertyInfo<int>;
extern template class ScriptPropertyInfo<bool>;
extern template class ScriptPropertyInfo<float>;
extern template class ScriptPropertyInfo<std::string>;

using Lua__IntPropertyInfo = ScriptPropertyInfo<int>;
using Lua__BoolPropertyInfo = ScriptPropertyInfo<bool>;
using Lua__FloatPropertyInfo = ScriptPropertyInfo<float>;
using Lua__StringPropertyInfo = ScriptPropertyInfo<std::string>;

} // namespace Zobrel
