#pragma once

#include "Common/Core/Fatal.h"

#include <string>

namespace Zobrel {

// The first item of the collection, in order, for which `matches` holds;
// empty slots are passed by.
template <class Coll, class Predicate>
typename Coll::ItemType* FindFirstItem(const Coll& collection, Predicate matches)
{
    const int count = collection.GetCount();
    for (int i = 0; i < count; ++i) {
        typename Coll::ItemType* item = collection.Get(i);
        if (item && matches(*item))
            return item;
    }
    return nullptr;
}

// As FindFirstItem by name; no match is fatal "Object not found: " + name.
template <class Coll>
typename Coll::ItemType* FindByNameOrDie(const Coll& collection, const std::string& name, const char* file, int line)
{
    typename Coll::ItemType* item = collection.FindByName(name);
    if (!item)
        PanicErrorString(file, line, "Object not found: " + name);
    return item;
}

} // namespace Zobrel
