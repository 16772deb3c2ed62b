#include "Bindings/RecordRegistration.h"

#include "Bindings/ToluaHelpers.h"
#include "Common/Objects/ClassInfo.h"

#include <lua.hpp>

namespace Zobrel {

namespace {

    constexpr int RecordIndex = 2;

    template <class Record>
    Record* TakeRecord(lua_State* L, Record* record)
    {
        if (!record)
            luaL_error(L, "bad argument #%d (a record expected, got %s)", RecordIndex, luaL_typename(L, RecordIndex));
        ReleaseLuaOwnership(L, RecordIndex);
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
