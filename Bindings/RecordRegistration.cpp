#include "Bindings/RecordRegistration.h"

#include "Bindings/ToluaHelpers.h"
#include "Common/Objects/ClassInfo.h"
#include "Common/Objects/CollectionInfo.h"
#include "Common/Objects/PropertyInfo.h"

#include <lua.hpp>

namespace Zobrel {

namespace {

    constexpr int RecordIndex = 2;

    // The class owns the record from now on. A record has one owner: one
    // that a class holds already (the engine's, or one registered before)
    // would be freed by both.
    template <class Record>
    void RefuseOwnedRecord(lua_State* L, const Record* record, const char* action)
    {
        const OwnerRecord& owner = record->GetOwnerRecord();
        if (owner.HasOwner())
            luaL_error(L, "%s: the record '%s' already has an owner: %s", action, record->GetName().c_str(),
                owner.DescribeOwner().c_str());
    }

    template <class Record>
    Record* TakeRecord(lua_State* L, Record* record, const char* action)
    {
        RefuseOwnedRecord(L, record, action);
        ReleaseFromLua(L, RecordIndex);
        ForgetScriptValue(record);
        return record;
    }

} // namespace

void RegisterScriptProperty(ClassInfo* self, lua_State* L, PropertyInfo* property)
{
    // A record is handed the objects of the class that holds it, and of the
    // classes derived from that one: they must be of its own class. That
    // also keeps a class from holding the record of a class that holds its
    // own, which would keep both alive for good once deleted.
    RefuseOwnedRecord(L, property, "RegisterProperty");
    const ClassInfo* recordClass = property->GetOwnerClass();
    if (recordClass && !self->IsKindOf(recordClass))
        luaL_error(L, "RegisterProperty: the record '%s' is for %s objects, and a %s is not one",
            property->GetName().c_str(), recordClass->GetClassName().c_str(), self->GetClassName().c_str());
    self->RegisterProperty(TakeRecord(L, property, "RegisterProperty"));
}

void RegisterScriptCollection(ClassInfo* self, lua_State* L, CollectionInfo* collection)
{
    self->RegisterCollection(TakeRecord(L, collection, "RegisterCollection"));
}

} // namespace Zobrel
