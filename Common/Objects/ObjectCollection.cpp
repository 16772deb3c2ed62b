/*
 * Keeps a set of every living ObjectCollection: each one enters on construction and leaves on
 * destruction. IsHeldByOwningCollection asks the whole set, so its cost grows with the number of
 * collections.
 */
#include "Common/Objects/ObjectCollection.h"

#include <unordered_set>

namespace Zobrel {

namespace {

    // Every living collection; main thread only, like the objects themselves.
    std::unordered_set<const ObjectCollection*>& LivingCollections()
    {
        static std::unordered_set<const ObjectCollection*> collections;
        return collections;
    }

} // namespace

ObjectCollection::ObjectCollection(bool ownsObjects)
    : Collection(ownsObjects)
{
    LivingCollections().insert(this);
}

ObjectCollection::~ObjectCollection() { LivingCollections().erase(this); }

bool ObjectCollection::IsHeldByOwningCollection(const Object* object)
{
    for (const ObjectCollection* collection : LivingCollections()) {
        // Non-owning collections are skipped, since only an owning one frees what it holds.
        if (collection->GetOwnsObjects() && collection->Exists(object))
            return true;
    }
    return false;
}

} // namespace Zobrel
