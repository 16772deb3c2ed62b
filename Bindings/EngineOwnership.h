#pragma once

struct lua_State;

namespace Zobrel {

// What a script may destroy, with "delete" or by handing it to Lua's
// collector ("tolua.takeownership"), and what it may not: the engine frees
// some objects itself, and some are not on the heap at all.

class ClassInfo;
class CollectionInfo;
class Object;
class PropertyInfo;

// Who frees an engine object is its owner record (Common/Objects/
// ObjectOwner.h); the script interface keeps Lua's part of it.

// Whether Lua owns the userdata at `index`, asked two ways. Lua owns a
// value as the class it was registered for collection under (what a
// "new_local" or ".call" made it as, or a copy's class); the same address
// pushed later as a derived class changes the value's class, not that.
// `delete` and takeownership free the value as the class it has now, so
// they ask for exactly that class (LuaOwnsAsItsOwnClass). A collector frees
// it as the collector's own class once it knows the value is of that class,
// so it asks only that the registration be the value's class or a base of
// it (LuaOwnsAsItsClassOrABase): the exact question would leave a value
// pushed as a derived class since uncollected.
bool LuaOwnsAsItsOwnClass(lua_State* L, int index);
bool LuaOwnsAsItsClassOrABase(lua_State* L, int index);

// Lua owns the object from now on (its collector frees it), unless the
// engine holds it; Lua's claim ends when another owner takes the object,
// or with the object.
void NoteLuaOwnership(Object* object);

// The script error of storing an object that has an owner, naming the
// object and its owner; `action` names the operation ("Add").
void CheckMayTakeOwnership(lua_State* L, const Object* object, const char* action);

// What a script constructor made, and the class it was made as: the script
// may destroy it as that class only, never as a class it was cast to.
void NoteScriptValue(const void* value, const char* typeName);
// The value was destroyed, or an owner took it over: the address names
// nothing the script made any more.
void ForgetScriptValue(const void* value);

// Whether the script value at `index` names something the script may not
// destroy. The rule: a script destroys only what nobody else owns; engine
// objects, records and other values each say so in their own way (see
// EngineOwnership.cpp).
bool IsEngineOwned(lua_State* L, int index);

// A script error when the value at `index` is engine-owned; `action` names
// what the script tried ("delete", "takeownership").
void CheckScriptMayDestroy(lua_State* L, int index, const char* action);

// After the value at `index`, which is not an engine object's reference,
// was destroyed: it names nothing any more. Its pointer is cleared and the
// binding library forgets it, so that a second "delete" does nothing, any
// other use is a script error, and a new object at the same address gets
// a script value of its own.
void ForgetDestroyedValue(lua_State* L, int index);

// Makes tolua.takeownership refuse engine-owned values.
void GuardEngineOwnership(lua_State* L);

} // namespace Zobrel
