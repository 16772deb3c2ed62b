#include "Bindings/RecordRegistration.h"

#include "Bindings/ToluaHelpers.h"
#include "Common/Objects/ClassInfo.h"

#include <lua.hpp>

namespace Zobrel {

namespace {

    constexpr int RecordIndex = 2;

    // The class owns the record from now on.
    template <class Record>
    Record* TakeRecord(lua_State* L, Record* record)
    {
        ReleaseLuaOwnership(L, RecordIndex);
        ForgetScriptRecord(record);
        return record;
    }

} // namespace

void RegisterScriptProperty(ClassInfo* self, lua_State* L, PropertyInfo* property)
{
    self->RegisterProperty(TakeRecord(L, property));
}

void RegisterScriptCollection(ClassInfo* self, lua_State* L, CollectionInfo* collection)
{
    self->RegisterCollection(TakeRecord(L, collection));
}

} // namespace Zobrel
