#pragma once

#include "Bindings/ToluaBase.h"
#include "Common/Objects/ObjectCollection.h"

#include <string>

namespace Zobrel {

// A collection of a script-defined class: the script keeps the collection
// and hands it over through "GetCollection"; every collection operation of
// the object model goes through it.
class Lua__ObjectCollectionInfo : public ObjectCollectionInfo {
public:
    explicit Lua__ObjectCollectionInfo(const std::string& name)
        : ObjectCollectionInfo(name)
    {
    }

    void tolua__set_instance(lua_State* L, int index) { instance_.SetInstance(L, index); }

    // A script method that is missing or gives no collection is a script
    // error: a record made by a script has no collection of its own, and
    // treating the object itself as one would corrupt it.
    ObjectCollection* GetCollection(const Object* owner) const override;
    // The engine's behaviour, for scripts: only a record with a collection
    // member has one to give, and a script-made record has none.
    ObjectCollection* ObjectCollectionInfo__GetCollection(lua_State* L, const Object* owner) const;

private:
    ToluaBase instance_;
};

} // namespace Zobrel
