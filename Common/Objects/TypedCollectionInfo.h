#pragma once

#include "Common/Core/Fatal.h"
#include "Common/Objects/CollectionArchiving.h"
#include "Common/Objects/CollectionInfo.h"

#include <string>

namespace Zobrel {

// The descriptor of the collection member of class Owner of type Coll. Every
// operation finds the collection through GetCollection, so a descriptor that
// overrides it (the script interface's) redirects them all. Items given as
// Object pointers are converted to the item class first; an object of another
// class becomes a null item.
//
// A collection class with a static ReadFromArchive(Coll&, IArchive&) reads
// itself through it instead of ReadCollectionFromArchive.
template <class Owner, class Coll>
class TypedCollectionInfo : public CollectionInfo {
public:
    using Item = typename Coll::ItemType;

    // A descriptor without member must override GetCollection.
    explicit TypedCollectionInfo(const std::string& name, Coll Owner::*member = nullptr)
        : name(name)
        , member(member)
    {
    }

    virtual Coll* GetCollection(const Object* owner) const
    {
        if (!member)
            PanicError(__FILE__, __LINE__, "Collection descriptor without collection");
        return &(const_cast<Owner*>(static_cast<const Owner*>(owner))->*member);
    }

    const std::string& GetName() const override { return name; }
    ClassInfo* GetItemClassInfo() const override { return Item::GetClassInfo(); }
    void SetOwnsObjects(Object* owner, bool owns) const override { GetCollection(owner)->SetOwnsObjects(owns); }
    bool GetOwnsObjects(const Object* owner) const override { return GetCollection(owner)->GetOwnsObjects(); }
    bool IsEmpty(const Object* owner) const override { return GetCollection(owner)->IsEmpty(); }
    int GetCount(const Object* owner) const override { return GetCollection(owner)->GetCount(); }
    Object* Get(const Object* owner, int index) const override { return GetCollection(owner)->Get(index); }
    void Put(Object* owner, int index, Object* item) const override { GetCollection(owner)->Put(index, AsItem(item)); }
    Object* Add(Object* owner, Object* item) const override { return GetCollection(owner)->Add(AsItem(item)); }
    void SetCount(Object* owner, int count) const override { GetCollection(owner)->SetCount(count); }
    void Clear(Object* owner) const override { GetCollection(owner)->Clear(); }
    void Insert(Object* owner, int index, Object* item) const override
    {
        GetCollection(owner)->Insert(index, AsItem(item));
    }
    int IndexOf(const Object* owner, Object* item) const override { return GetCollection(owner)->IndexOf(AsItem(item)); }
    Object* Extract(Object* owner, Object* item) const override { return GetCollection(owner)->Extract(AsItem(item)); }
    Object* Extract(Object* owner, int index) const override { return GetCollection(owner)->Extract(index); }
    void Remove(Object* owner, Object* item) const override { GetCollection(owner)->Remove(AsItem(item)); }
    void Remove(Object* owner, int index) const override { GetCollection(owner)->Remove(index); }

    void Read(Object* owner, IArchive& archive) const override
    {
        Coll& collection = *GetCollection(owner);
        if constexpr (requires { Coll::ReadFromArchive(collection, archive); })
            Coll::ReadFromArchive(collection, archive);
        else
            ReadCollectionFromArchive(collection, archive);
    }
    void Write(const Object* owner, OArchive& archive) const override
    {
        WriteCollectionToArchive(*GetCollection(owner), archive);
    }

private:
    static Item* AsItem(Object* object) { return dynamic_cast<Item*>(object); }

    std::string name;
    Coll Owner::*member;
};

} // namespace Zobrel
