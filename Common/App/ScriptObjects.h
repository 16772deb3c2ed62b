#pragma once

#include "Common/Core/Vector2.h"

#include <cstdint>
#include <optional>
#include <vector>

struct lua_State;

namespace Zobrel {

class Object;

// How a script holds an engine object: the pointer first (where the binding
// library reads any user-type value) and the object's id when the reference
// was made, which tells a reference to a destroyed object from a live one.
struct ScriptObjectReference {
    Object* object;
    std::int32_t objectId;
};

// Stack: a class's metatable (or any other value). Pushes the binding
// library's table of the one script value per address that values of that
// class go in: the class's own, else the common one (made when missing,
// weak-valued as the library makes it). Everything that looks up or
// replaces a cached value goes through here, so all find the same one.
void PushValueCache(lua_State* L);

// Pushes the one reference of the object (nil for null), with the metatable
// of its most derived bound class; a `typeName` naming a "Lua__" callback
// class picks that class's metatable instead. An object whose class chain
// has no bound class is fatal.
void LuaPushObject(lua_State* L, Object* object, const char* typeName);
// The object of the reference at `index` (`fallback` for none or nil). While
// the destroyed-object check is on, a reference whose object is gone is a
// script error.
Object* LuaToObject(lua_State* L, int index, Object* fallback);

// Switched by the scripts ("CheckDestroyedLuaObjects"); on at start.
void SetDestroyedObjectCheck(bool on);
bool IsDestroyedObjectCheckOn();

// Pushes a Box2D shape or joint with the metatable of its concrete class.
// `typeName` ("b2Joint", "b2Shape") says which of the two it is.
// `generation` tells apart the objects Box2D puts one after the other at an
// address (0: none known); see LuaPushBox2DValue.
void LuaPushBox2DType(lua_State* L, void* object, const char* typeName, std::uint32_t generation = 0);
// Pushes the script value of a Box2D object under the bound class
// `className`: the one cached for its address while that was pushed with the
// same generation (given the class when it has another), else a new value
// that carries the generation and replaces it in the cache.
void LuaPushBox2DValue(lua_State* L, void* object, const char* className, std::uint32_t generation);
// The generation a Box2D value at `index` was pushed with; nothing for a
// value the binding library made itself (which carries none).
std::optional<std::uint32_t> LuaToBox2DGeneration(lua_State* L, int index);

// The vector the script value at `index` holds, or null for any other value:
// one of another class, a deleted vector, an element whose owner is gone
// (that one is the owner's script error).
const Vector2* LuaToVector2(lua_State* L, int index);

// One Vector2 or a table of them (a script error for anything else), copied into a buffer that the next call
// reuses.
const std::vector<Vector2>& LuaToVector2Array(lua_State* L, int index);

} // namespace Zobrel
