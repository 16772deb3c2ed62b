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
    Record* TakeRecord(lua_State* L, Record* record, const char* action)
    {
        if (!IsScriptRecord(record))
            luaL_error(L, "%s: the record '%s' already has an owner: a class", action, record->GetName().c_str());
        ReleaseLuaOwnership(L, RecordIndex);
        ForgetScriptRecord(record);
        return record;
    }

} // namespace

void RegisterScriptProperty(ClassInfo* self, lua_State* L, PropertyInfo* property)
{
    self->RegisterProperty(TakeRecord(L, property, "RegisterProperty"));
}

void RegisterScriptCollection(ClassInfo* self, lua_State* L, CollectionInfo* collection)
{
    self->RegisterCollection(TakeRecord(L, collection, "RegisterCollection"));
}

} // namespace Zobrel
