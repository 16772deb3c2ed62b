#pragma once

struct lua_State;

namespace Zobrel {

class ClassInfo;
class CollectionInfo;
class PropertyInfo;

// ClassInfo's RegisterProperty and RegisterCollection for scripts (the
// record at index 2). The class owns what is registered into it and deletes
// it with itself, so a Lua-owned record (made with ".call") is taken out of
// Lua's ownership first: its collector would free it while the class still
// uses it, and the class would free it again. nil is a script error.
void RegisterScriptProperty(ClassInfo* self, lua_State* L, PropertyInfo* property);
void RegisterScriptCollection(ClassInfo* self, lua_State* L, CollectionInfo* collection);

} // namespace Zobrel
