#pragma once

#include "Common/Objects/BusyHold.h"
#include "Common/Objects/ObjectOwner.h"
#include "Common/Objects/RTTIClass.h"

#include <string>

namespace Zobrel {

class IArchive;
class OArchive;

// The root of every reflected engine class. An object knows its class
// description, carries an id that is unique for the run (ids count up from 1
// and are never reused) and may carry a runtime-class name, which scripts use
// for classes of their own.
//
// An object is archived as one structure tagged with its class name (and
// "/runtime-class" when it has one): one field per property whose value
// differs from that of a fresh instance, then one field per non-empty
// collection.
class Object : public RTTIClass<Object, NullClass> {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& GetClassName() const { return classInfo->GetClassName(); }
    // From now on the object is archived, compared and tested for kinship as
    // an object of that class. A held object keeps the class it leaves until
    // the last hold on it ends (Common/Objects/BusyHold.h).
    void OverrideClassInfo(ClassInfo* info);
    // False for a name that is not registered.
    bool IsKindOf(const std::string& name) const;
    bool IsKindOf(const ClassInfo* info) const { return classInfo->IsKindOf(info); }

    // 0 once the object is destroyed.
    int GetObjectId() const { return objectId; }

    // Whether an operation holds the object (Common/Objects/BusyHold.h).
    BusyMark& GetBusyMark() const { return busyMark; }
    // Who frees the object (Common/Objects/ObjectOwner.h).
    OwnerRecord& GetOwnerRecord() { return owner; }
    const OwnerRecord& GetOwnerRecord() const { return owner; }

    // Empty when there is none.
    std::string GetRuntimeClass() const;
    void SetRuntimeClass(std::string name);

    // One structure, tag included.
    virtual void Read(IArchive& archive);
    virtual void Write(OArchive& archive) const;
    // Gives the script interface a class it can derive script classes from.
    virtual void ToLuaEnforceClassWrapper() {}
    // The fields inside the structure; a class overrides these two to archive
    // itself differently.
    virtual void ReadFields(IArchive& archive);
    virtual void WriteFields(OArchive& archive) const;

private:
    int objectId;
    // Beside the id, in what would be padding.
    mutable BusyMark busyMark;
    std::string* runtimeClass = nullptr;
    OwnerRecord owner;
};

template <>
inline constexpr const char* RegisteredClassName<Object> = "Zobrel::Object";

// Reads one structure into a new object of the class its tag names; the
// caller owns the object. Never returns null: an unregistered class is fatal.
Object* ReadObjectFromArchive(IArchive& archive);

// The object as a C when its class is C or derived from C, else null. An
// object whose class description was overridden must also really be a C.
template <class C>
C* DynamicCast(Object* object)
{
    return object && object->IsKindOf(C::GetClassInfo()) ? dynamic_cast<C*>(object) : nullptr;
}

template <class C>
const C* DynamicCast(const Object* object)
{
    return object && object->IsKindOf(C::GetClassInfo()) ? dynamic_cast<const C*>(object) : nullptr;
}

// The string behind an optional string value: an empty value deletes the
// held string, any other creates it on first use and assigns it.
void SetOptionalString(std::string*& holder, const std::string& value);

} // namespace Zobrel
