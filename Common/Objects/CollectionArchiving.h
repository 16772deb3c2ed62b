#pragma once

#include "Common/Core/Fatal.h"
#include "Common/Objects/IArchive.h"
#include "Common/Objects/OArchive.h"
#include "Common/Objects/Object.h"

#include <memory>
#include <typeinfo>

namespace Zobrel {

// A collection is archived as one list whose every item is one object
// structure; the per-item data is not archived.

// Reads one item: an object of the class its tag names, which must be Item
// or derived from it. The caller owns it.
template <class Item>
Item* ReadCollectionItemFromArchive(IArchive& archive)
{
    std::unique_ptr<Object> object(ReadObjectFromArchive(archive));
    // Items are mostly of the item class itself, which needs no search of
    // the class hierarchy.
    Item* item = typeid(*object) == typeid(Item) ? static_cast<Item*>(object.get()) : dynamic_cast<Item*>(object.get());
    if (!item)
        PanicError(__FILE__, __LINE__, "ReadCollectionFromArchive failed: invalid collection item class");
    object.release();
    return item;
}

// Replaces the collection's content with the list at the archive's position.
// An item that `keep` refuses is deleted instead of added. Reading an item
// runs script code (its class's CreateInstance), which may drop the
// collection: the walk holds it.
template <class Coll, class Keep>
void ReadCollectionFromArchive(Coll& collection, IArchive& archive, Keep keep)
{
    const BusyHold busy(&collection);
    archive.BeginCollection();
    collection.SetCount(0);
    while (!archive.AtCollectionEnd()) {
        archive.BeginItem();
        typename Coll::ItemType* item = ReadCollectionItemFromArchive<typename Coll::ItemType>(archive);
        if (keep(*item))
            collection.Add(item);
        else
            delete item;
        archive.EndItem();
    }
    archive.EndCollection();
}

template <class Coll>
void ReadCollectionFromArchive(Coll& collection, IArchive& archive)
{
    ReadCollectionFromArchive(collection, archive, [](const auto&) { return true; });
}

// An empty collection is an empty single-line list. Writing an item runs
// script code, which may drop the collection: the walk holds it.
template <class Coll>
void WriteCollectionToArchive(const Coll& collection, OArchive& archive)
{
    const BusyHold busy(&collection);
    archive.BeginCollection(!collection.IsEmpty());
    for (int i = 0; i < collection.GetCount(); ++i) {
        const Object* item = collection[i];
        if (!item)
            PanicError(__FILE__, __LINE__, "WriteCollectionToArchive failed: null collection item");
        archive.BeginItem();
        item->Write(archive);
        archive.EndItem();
    }
    archive.EndCollection();
}

} // namespace Zobrel
