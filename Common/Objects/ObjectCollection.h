#pragma once

#include "Common/Objects/Collection.h"
#include "Common/Objects/Object.h"
#include "Common/Objects/TypedCollectionInfo.h"

namespace Zobrel {

// A collection of any objects, without hooks: the collection of classes that
// scripts define.
class ObjectCollection : public Collection<ObjectCollection, Object> {
public:
    explicit ObjectCollection(bool ownsObjects = true);
    ~ObjectCollection() override;

    // Whether a collection that owns its objects holds this one: it is that
    // collection's to free, and freeing it elsewhere would free it twice.
    // (Scripts free objects rarely, so the collections are searched.)
    static bool IsHeldByOwningCollection(const Object* object);
};

// The descriptor scripts make for the collections of their classes; they give
// it a GetCollection of their own.
using ObjectCollectionInfo = TypedCollectionInfo<Object, ObjectCollection>;

} // namespace Zobrel
