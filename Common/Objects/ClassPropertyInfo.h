#pragma once

#include "Common/Core/Fatal.h"
#include "Common/Objects/TypedPropertyInfo.h"

#include <utility>

namespace Zobrel {

// The descriptor of a property that class C registers: a getter and a setter
// member function of C, both by value. Without a setter the property is
// read-only, and SetValue on a read-only property is fatal.
template <class C, class T>
class ClassPropertyInfo : public TypedPropertyInfo<T> {
public:
    using Getter = T (C::*)() const;
    using Setter = void (C::*)(T);

    ClassPropertyInfo(const std::string& name, Getter getter, Setter setter, int flags)
        : TypedPropertyInfo<T>(name, C::GetClassInfo(), setter ? flags : flags | PROPERTY_READONLY)
        , getter(getter)
        , setter(setter)
    {
    }

    T GetValue(const Object* object) const override { return (static_cast<const C*>(object)->*getter)(); }

    void SetValue(Object* object, T value) const override
    {
        if (this->IsReadOnly())
            PanicError(__FILE__, __LINE__, "Attempt to write read-only property");
        (static_cast<C*>(object)->*setter)(std::move(value));
    }

private:
    Getter getter;
    Setter setter;
};

} // namespace Zobrel
