#pragma once

#include "Common/Objects/PropertyInfo.h"
#include "Common/Objects/ValueArchiving.h"

#include <typeinfo>
#include <utility>

namespace Zobrel {

// The descriptor of a property of value type T: the untyped operations are
// built on GetValue and SetValue with T's archive form and comparison rule.
// Values pass by value, so no value is cached anywhere.
template <class T>
class TypedPropertyInfo : public PropertyInfo {
public:
    using ValueType = T;
    using PropertyInfo::PropertyInfo;

    virtual T GetValue(const Object* object) const = 0;
    virtual void SetValue(Object* object, T value) const = 0;

    const std::type_info& GetType() const override { return typeid(T); }

    bool IsEqual(const Object* a, const Object* b) const override
    {
        const T valueOfB = GetValue(b);
        const T valueOfA = GetValue(a);
        return ValuesEqual(valueOfA, valueOfB);
    }

    void Copy(const Object* source, Object* destination) const override { SetValue(destination, GetValue(source)); }

    // Only the value: field names and ends are the object reader's business.
    void Read(Object* object, IArchive& archive) const override { ReadWith(*this, object, archive); }
    void ReadBinary(Object* object, IBinaryArchive& archive) const override { ReadWith(*this, object, archive); }

    void Write(const Object* object, OArchive& archive) const override { WriteValue(archive, GetValue(object)); }

protected:
    // The static types of `self` and `archive` decide which calls a
    // descendant's reads make directly.
    template <class Self, class Archive>
    static void ReadWith(const Self& self, Object* object, Archive& archive)
    {
        T value {};
        ReadValue(archive, value);
        self.SetValue(object, std::move(value));
    }
};

} // namespace Zobrel
