#pragma once

struct lua_State;

namespace Zobrel {

// What a script may destroy, with "delete" or by handing it to Lua's
// collector ("tolua.takeownership"), and what it may not: the engine frees
// some objects itself, and some are not on the heap at all.

class ClassInfo;
class CollectionInfo;
class PropertyInfo;

// Class, property and collection records made by scripts: the only records
// a script may destroy, until a class takes them over. The engine's own live
// as long as their class. Script constructors note what they make; only
// records are kept.
void NoteScriptRecord(const void* record);
void ForgetScriptRecord(const void* record);
inline void NoteScriptMade(const void*) {}
inline void NoteScriptMade(const ClassInfo* record) { NoteScriptRecord(record); }
inline void NoteScriptMade(const PropertyInfo* record) { NoteScriptRecord(record); }
inline void NoteScriptMade(const CollectionInfo* record) { NoteScriptRecord(record); }

// What a script constructor made, and the class it was made as: the script
// may destroy it as that class only, never as a class it was cast to.
void NoteScriptValue(const void* value, const char* typeName);

// Whether the script value at `index` names something the engine owns: a
// value of a class scripts cannot make (it has no collector: the
// singletons, registries, collections, descriptors, animators), an object
// the application holds (its root scene and skin), a marker in a marker
// list, a class, property or collection record that is not a script's, or
// a value that claims an engine-object class without being an engine
// object's reference, the application's listener while installed. Of the
// rest, the script owns in its own right only
// what Lua owns under the value's class, and what a script constructor made
// as that class.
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
