#pragma once

#include "Common/Objects/BusyHold.h"
#include "Common/Objects/ClassInfo.h"
#include "Common/Objects/IBinaryArchive.h"
#include "Common/Objects/ObjectOwner.h"
#include "Common/Objects/RecordScriptValues.h"

#include <string>
#include <typeinfo>

namespace Zobrel {

class OArchive;
class Object;

// Never written to an archive; SetValue refuses it.
constexpr int PROPERTY_READONLY = 1;
// Kept in a separate list: read when an old archive names it, never written.
constexpr int PROPERTY_OBSOLETE = 2;

// The untyped face of one property of a reflected class: what the object
// reader and writer, animators and scripts use without knowing the value type.
// Every object passed in must be of the owner class or derived from it.
class PropertyInfo {
public:
    PropertyInfo(const std::string& name, ClassInfo* ownerClass, int flags)
        : flags(flags)
        , name(name)
        , ownerClass(ownerClass)
        , heldOwnerClass(ownerClass)
    {
    }
    virtual ~PropertyInfo() { RecordScriptValues::Forget(this); }
    PropertyInfo(const PropertyInfo&) = delete;
    PropertyInfo& operator=(const PropertyInfo&) = delete;

    virtual const std::type_info& GetType() const = 0;
    // The value on `a` equals the value on `b` under the value type's rule.
    virtual bool IsEqual(const Object* a, const Object* b) const = 0;
    virtual void Copy(const Object* source, Object* destination) const = 0;
    virtual void Read(Object* object, IArchive& archive) const = 0;
    virtual void Write(const Object* object, OArchive& archive) const = 0;
    // Read, for the object reader when it reads a binary archive: a typed
    // descriptor then reaches the archive's operations without virtual calls.
    virtual void ReadBinary(Object* object, IBinaryArchive& archive) const { Read(object, archive); }

    // Spelled exactly as the field name in archives; compared with case.
    const std::string& GetName() const { return name; }
    int GetFlags() const { return flags; }
    ClassInfo* GetOwnerClass() const { return ownerClass; }
    bool IsReadOnly() const { return (flags & PROPERTY_READONLY) != 0; }
    bool IsObsolete() const { return (flags & PROPERTY_OBSOLETE) != 0; }
    // Whether an operation holds the record (Common/Objects/BusyHold.h).
    BusyMark& GetBusyMark() const { return busyMark; }
    // The class that took the record over, once one did
    // (Common/Objects/ObjectOwner.h).
    OwnerRecord& GetOwnerRecord() { return owner; }
    const OwnerRecord& GetOwnerRecord() const { return owner; }

    // The class took the record over (ClassInfo::RegisterProperty): its own
    // class frees it, so no longer needs holding.
    void OnTakenBy(const ClassInfo* info)
    {
        if (info == ownerClass)
            heldOwnerClass = nullptr;
    }

protected:
    mutable BusyMark busyMark;
    int flags;
    std::string name;
    ClassInfo* ownerClass;

private:
    // The owner class, held while the record may outlive it: until the class
    // takes it over, or for good when another class does.
    HeldClass heldOwnerClass;
    OwnerRecord owner;
};

} // namespace Zobrel
