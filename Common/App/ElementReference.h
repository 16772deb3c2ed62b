#pragma once

struct lua_State;

namespace Zobrel {

// A script value that refers to an element inside an object someone else
// owns (a vertex of a Box2D shape, a point of a world manifold): scripts
// read and write the element itself, so the owner may be gone, and its
// memory reused, by the time the value is used. The value is tied to its
// owner's script value (keeping an owner that Lua frees alive) and carries a
// check that raises a script error once the owner is gone; every helper that
// hands a user-type pointer to a wrapper runs it first.
struct ElementReference {
    // Raises the script error when the owner is gone: its script value is on
    // top of the stack when the check runs.
    using OwnerCheck = void (*)(lua_State* L);

    void* element; // first, where the binding library reads any value
    OwnerCheck checkOwner;
    const void* mark; // tells a reference from other userdata of its size

    // Pushes a new reference to `element` under the bound class `typeName`,
    // owned by the script value at `owner`.
    static void Push(lua_State* L, void* element, const char* typeName, int owner, OwnerCheck check);

    // The pointer the user-type value at `index` holds; for a reference, once
    // its owner has passed the check.
    static void* PointerOf(lua_State* L, int index);

    // The binding library's "cast" of the reference at `index`: a reference
    // to the same element, of the same owner, under another bound class; nil
    // for a name that is not bound.
    static void PushCast(lua_State* L, int index, const char* typeName);

    // The reference at `index`, or null for any other value.
    static const ElementReference* From(lua_State* L, int index);
};

} // namespace Zobrel
