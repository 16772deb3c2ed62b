#pragma once

#include "Common/Core/Fatal.h"
#include "Common/Objects/TypedPropertyInfo.h"

#include <utility>

// A getter or setter may be a member of a second base of C (a class that
// mixes in shared members): the call adjusts the object to that base, and the
// sanitizer's type check then tests the adjusted address as if it were a C
// and misreports a correct call. The calls below skip that one check.
#define VANDRIL_MEMBER_CALL_THROUGH_BASES __attribute__((no_sanitize("vptr")))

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

    VANDRIL_MEMBER_CALL_THROUGH_BASES T GetValue(const Object* object) const override
    {
        return (static_cast<const C*>(object)->*getter)();
    }

    // Final, so that the reads below reach the setter without a virtual call.
    VANDRIL_MEMBER_CALL_THROUGH_BASES void SetValue(Object* object, T value) const final
    {
        if (this->IsReadOnly())
            PanicError(__FILE__, __LINE__, "Attempt to write read-only property");
        (static_cast<C*>(object)->*setter)(std::move(value));
    }

    // The object reader calls these for every field it reads.
    void Read(Object* object, IArchive& archive) const override { this->ReadWith(*this, object, archive); }
    void ReadBinary(Object* object, IBinaryArchive& archive) const override
    {
        this->ReadWith(*this, object, archive);
    }

private:
    Getter getter;
    Setter setter;
};

} // namespace Zobrel
