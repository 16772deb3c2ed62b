#pragma once

#include <lua.hpp>

#include <cstddef>
#include <new>
#include <type_traits>

// Small value types that scripts get copies of (a field read, a result
// returned by value, "new_local") live inside their own userdata: one block
// that Lua owns and frees, holding first the pointer every wrapper reads and
// then the value it points at. No registry table of the binding library
// knows such a copy, and with no destructor to run it needs no collector.

namespace Zobrel {

struct Aabb2;
struct Color;
struct EaseParameters;
struct IntVector2;
struct Matrix32;
struct Matrix44;
struct ParticleTransform;
struct RandomPair;
struct RenderContext;
struct Vector2;
struct Vector3;

// The types kept this way; each must be trivially copyable and destructible.
template <class T> inline constexpr bool IsUserdataValue = false;
template <> inline constexpr bool IsUserdataValue<Aabb2> = true;
template <> inline constexpr bool IsUserdataValue<Color> = true;
template <> inline constexpr bool IsUserdataValue<EaseParameters> = true;
template <> inline constexpr bool IsUserdataValue<IntVector2> = true;
template <> inline constexpr bool IsUserdataValue<Matrix32> = true;
template <> inline constexpr bool IsUserdataValue<Matrix44> = true;
template <> inline constexpr bool IsUserdataValue<ParticleTransform> = true;
template <> inline constexpr bool IsUserdataValue<RandomPair> = true;
template <> inline constexpr bool IsUserdataValue<RenderContext> = true;
template <> inline constexpr bool IsUserdataValue<Vector2> = true;
template <> inline constexpr bool IsUserdataValue<Vector3> = true;

template <class T> struct ValueBlock {
    void* pointer;
    T value;
};

// Gives the value userdata on top of the stack the type `typeName` and no
// peer table (the binding library's mark for that).
void SetUpValueUserdata(lua_State* L, const char* typeName);

// The pointer every script value of a bound class holds first (the value
// at `index` is a userdata), unchecked: ElementReference::PointerOf checks
// one that refers into another object.
inline void* PointerOf(lua_State* L, int index) { return *static_cast<void**>(lua_touserdata(L, index)); }

// Whether the script value at `index` is such a userdata: its pointer points
// right behind itself, which no other script object's can.
bool IsValueUserdata(lua_State* L, int index);

// Whether the script value at `index` is a userdata made for a bound class
// (it holds the pointer wrappers read, and its metatable is the class's). A
// proxy, a file handle or an argument whose call has ended holds nothing the
// binding library may read as an object.
bool IsBoundUserdata(lua_State* L, int index);

template <class T> void PushValueUserdata(lua_State* L, const T& value, const char* typeName)
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static_assert(offsetof(ValueBlock<T>, value) == sizeof(void*));
    auto* block = static_cast<ValueBlock<T>*>(lua_newuserdata(L, sizeof(ValueBlock<T>)));
    block->pointer = new (&block->value) T(value);
    SetUpValueUserdata(L, typeName);
}

// A reference result: self when it is self's own value (a method returning
// its object) and self is a value userdata or a callback's reference
// argument, else the binding library's push.
void ToluaPushReference(lua_State* L, void* pointer, const char* typeName);

// Makes the binding library's ownership functions ("takeownership",
// "releaseownership", "cast" of the global table "tolua") treat value
// userdata as what they are: owned by Lua from the start, never released,
// and cast by changing their own type, as the library does for the objects
// it caches. A callback's reference argument is cast the same way: it must
// stay the one userdata for its value (ToluaBase::IsConstReference).
void GuardValueUserdata(lua_State* L);

} // namespace Zobrel
