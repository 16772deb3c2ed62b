#pragma once

struct lua_State;

namespace Zobrel {

// What the wrappers ask of a bound type name at every call, answered from
// memory instead of the registry: which metatables pass a check against the
// name, and the metatable of the values kept inside their own userdata.
//
// Wrappers name their types with string literals, so each literal's address
// has a slot of its own, which learns the metatables that passed the
// binding library's check. Any watched state closing empties the slots: a
// new state may reuse the closed one's addresses.
class BoundTypeCache {
public:
    // Whether the userdata at `index` is of the type `typeName`: a read-only
    // twin name ("const Zobrel::Vector2") accepts the class, the twin and
    // every class derived from them; a plain name its class and derived ones.
    static bool IsOfType(lua_State* L, int index, const char* typeName);

    // Pushes the metatable of values of `typeName` kept inside their own
    // userdata (made on first use): it gives them every member, operator and
    // type check of the registered metatable, which scripts see as theirs,
    // and has no collector, since Lua frees the value with its userdata.
    // False, with nothing pushed, when the name is not registered.
    static bool PushValueMetatable(lua_State* L, const char* typeName);

    // Whether the metatable on top of the stack is one of those.
    static bool IsValueMetatable(lua_State* L);
};

} // namespace Zobrel
