#pragma once

#include "Common/Objects/Object.h"

#include <cstdint>

struct lua_State;

namespace Zobrel {

// Values that live inside an engine object (an actor's child and marker
// collections, an object's animator collection) reach scripts as plain
// pointers. Their script value also remembers the engine object they live
// in and its id, so that using one after that object died is the
// destroyed-object error, not a read of freed memory. A class of such values
// says who holds a value with an overload of OwnerOf:
//     Object* OwnerOf(const AnimatorCollection* collection);
// A value that its owner may free before it dies itself also says how to
// tell whether the owner still holds it.
using MemberHeldCheck = bool (*)(const Object* owner, const void* value);

struct MemberValueReference {
    void* value; // first, where the binding library reads any value
    Object* owner;
    std::int32_t ownerId;
    MemberHeldCheck held; // null: held as long as the owner lives
};

// Pushes the one script value of `value` (nil for null), made anew when the
// cached one remembers an owner that has since died.
void LuaPushMemberValue(
    lua_State* L, void* value, Object* owner, const char* typeName, MemberHeldCheck held = nullptr);

template <class T>
void LuaPushMemberValue(lua_State* L, T* value, const char* typeName)
{
    LuaPushMemberValue(L, value, value ? OwnerOf(value) : nullptr, typeName);
}

// The value at `index` (`fallback` for none or nil). While the
// destroyed-object check is on, a value whose owner is gone is a script
// error; so is, always, a value its owner no longer holds.
void* LuaToMemberValue(lua_State* L, int index, void* fallback);

// The same with the class checks of self and of an argument (see
// Bindings/ToluaHelpers.h); a required argument may not read as null.
void* ToluaToSelfMember(lua_State* L, const char* typeName, const char* member = nullptr);
void* ToluaToMember(lua_State* L, int index, const char* typeName, const char* member = nullptr);
void* ToluaToRequiredMember(lua_State* L, int index, const char* typeName, const char* member);

} // namespace Zobrel
