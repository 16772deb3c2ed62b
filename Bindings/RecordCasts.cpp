/*
 * Decides whether a record really is of the typed record class a script casts it to. Each family,
 * property records and collection records, maps each of its script class names to a dynamic_cast
 * test. A cast passes only when the seen class and the target are both in the same family and the
 * target's test succeeds, so a name absent from the tables is refused.
 */
#include "Bindings/RecordCasts.h"

#include "Bindings/Lua__ObjectCollectionInfo.h"
#include "Bindings/Lua__PropertyInfo.h"
#include "Bindings/ObjectModelScripting.h"

#include <unordered_map>

namespace Zobrel {

namespace {

    template <class Base>
    using RecordTest = bool (*)(const Base*);

    template <class Base, class Record>
    bool Is(const Base* record)
    {
        return dynamic_cast<const Record*>(record) != nullptr;
    }

    // Every class of the family, by script name, with its test.
    template <class Base>
    struct RecordFamily {
        std::unordered_map<std::string, RecordTest<Base>> members;

        bool Has(const std::string& name) const { return members.count(name) > 0; }
        bool Test(const void* record, const std::string& name) const
        {
            // at() does not throw here because IsMemberOf reaches Test only after Has(typeName);
            // the pointer is read as the family's base class.
            return members.at(name)(static_cast<const Base*>(record));
        }
    };

    const RecordFamily<PropertyInfo>& Properties()
    {
        // Built once on first use as a function-local static.
        static const RecordFamily<PropertyInfo> family { {
            { "Zobrel::PropertyInfo", &Is<PropertyInfo, PropertyInfo> },
            { "Zobrel::IntPropertyInfo", &Is<PropertyInfo, IntPropertyInfo> },
            { "Zobrel::BoolPropertyInfo", &Is<PropertyInfo, BoolPropertyInfo> },
            { "Zobrel::FloatPropertyInfo", &Is<PropertyInfo, FloatPropertyInfo> },
            { "Zobrel::StringPropertyInfo", &Is<PropertyInfo, StringPropertyInfo> },
            { "Zobrel::Lua__IntPropertyInfo", &Is<PropertyInfo, Lua__IntPropertyInfo> },
            { "Zobrel::Lua__BoolPropertyInfo", &Is<PropertyInfo, Lua__BoolPropertyInfo> },
            { "Zobrel::Lua__FloatPropertyInfo", &Is<PropertyInfo, Lua__FloatPropertyInfo> },
            { "Zobrel::Lua__StringPropertyInfo", &Is<PropertyInfo, Lua__StringPropertyInfo> },
        } };
        return family;
    }

    const RecordFamily<CollectionInfo>& Collections()
    {
        static const RecordFamily<CollectionInfo> family { {
            { "Zobrel::CollectionInfo", &Is<CollectionInfo, CollectionInfo> },
            { "Zobrel::ObjectCollectionInfo", &Is<CollectionInfo, ObjectCollectionInfo> },
            { "Zobrel::Lua__ObjectCollectionInfo", &Is<CollectionInfo, Lua__ObjectCollectionInfo> },
        } };
        return family;
    }

    template <class Base>
    bool IsMemberOf(const RecordFamily<Base>& family, const void* record, const std::string& ownName,
        const std::string& typeName)
    {
        // Example: ownName "Zobrel::PropertyInfo" with typeName "Zobrel::IntPropertyInfo" runs the
        // IntPropertyInfo test; ownName "Zobrel::CollectionInfo" with that typeName fails Has in
        // both families, giving false.
        return family.Has(ownName) && family.Has(typeName) && family.Test(record, typeName);
    }

} // namespace

bool IsRecordOfClass(const void* record, const std::string& ownName, const std::string& typeName)
{
    // A null record is refused before any dynamic_cast test runs.
    return record
        && (IsMemberOf(Properties(), record, ownName, typeName) || IsMemberOf(Collections(), record, ownName, typeName));
}

} // namespace Zobrel
