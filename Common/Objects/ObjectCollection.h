#pragma once

#include "Common/Objects/Collection.h"
#include "Common/Objects/Object.h"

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

} // namespace Zobrel
