#pragma once

#include "Common/Objects/BusyHold.h"
#include "Common/Objects/ObjectOwner.h"
#include "Common/Objects/RecordScriptValues.h"

#include <string>

namespace Zobrel {

class ClassInfo;
class IArchive;
class OArchive;
class Object;

// The untyped face of one object collection of a reflected class. Every
// operation that takes an owner works on the collection that this owner holds
// under this descriptor, as the collection operation of the same name does.
class CollectionInfo {
public:
    CollectionInfo() = default;
    virtual ~CollectionInfo() { RecordScriptValues::Forget(this); }
    CollectionInfo(const CollectionInfo&) = delete;
    CollectionInfo& operator=(const CollectionInfo&) = delete;

    virtual const std::string& GetName() const = 0;
    virtual ClassInfo* GetItemClassInfo() const = 0;
    virtual void SetOwnsObjects(Object* owner, bool owns) const = 0;
    virtual bool GetOwnsObjects(const Object* owner) const = 0;
    virtual bool IsEmpty(const Object* owner) const = 0;
    virtual int GetCount(const Object* owner) const = 0;
    virtual Object* Get(const Object* owner, int index) const = 0;
    virtual void Put(Object* owner, int index, Object* item) const = 0;
    virtual Object* Add(Object* owner, Object* item) const = 0;
    virtual void SetCount(Object* owner, int count) const = 0;
    virtual void Clear(Object* owner) const = 0;
    virtual void Insert(Object* owner, int index, Object* item) const = 0;
    virtual int IndexOf(const Object* owner, Object* item) const = 0;
    virtual Object* Extract(Object* owner, Object* item) const = 0;
    virtual Object* Extract(Object* owner, int index) const = 0;
    virtual void Remove(Object* owner, Object* item) const = 0;
    virtual void Remove(Object* owner, int index) const = 0;
    virtual void Read(Object* owner, IArchive& archive) const = 0;
    virtual void Write(const Object* owner, OArchive& archive) const = 0;

    // Whether an operation holds the record (Common/Objects/BusyHold.h).
    BusyMark& GetBusyMark() const { return busyMark; }
    // The class that took the record over, once one did
    // (Common/Objects/ObjectOwner.h).
    OwnerRecord& GetOwnerRecord() { return owner; }
    const OwnerRecord& GetOwnerRecord() const { return owner; }

private:
    mutable BusyMark busyMark;
    OwnerRecord owner;
};

} // namespace Zobrel
