#pragma once

struct lua_State;

namespace Zobrel {

// "cast" of the global table "tolua" for engine objects. The library's own
// cast makes a bare pointer of any class, which wrappers would use as an
// object of that class whatever the object is. An engine object's one script
// value already has its most derived bound class, so a cast to a class the
// object has gives that value, and a cast to any other engine-object class
// gives nil, as does a cast of something that is no engine object to one.
// Returns false, pushing nothing, when the cast is not to an engine-object
// class (the library's cast then applies).
bool PushObjectCast(lua_State* L, int value, const char* typeName);

// Whether the value at `index` is an engine object's script reference: a
// userdata of an engine-object class, as large as a reference. A value that
// only claims such a class (a forged one) is not.
bool IsObjectReference(lua_State* L, int index);

} // namespace Zobrel
