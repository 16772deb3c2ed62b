#pragma once

#include "Common/Objects/Collection.h"
#include "Common/Objects/Object.h"
#include "Common/Objects/TypedCollectionInfo.h"

namespace Zobrel {

// A collection of any objects, without hooks: the collection of classes that
// scripts define.
class ObjectCollection : public Collection<ObjectCollection, Object> {
public:
    explicit ObjectCollection(bool ownsObjects = true)
        : Collection(ownsObjects)
    {
    }
};

// The descriptor scripts make for the collections of their classes; they give
// it a GetCollection of their own.
using ObjectCollectionInfo = TypedCollectionInfo<Object, ObjectCollection>;

} // namespace Zobrel
