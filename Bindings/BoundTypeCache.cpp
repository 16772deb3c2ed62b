#include "Bindings/BoundTypeCache.h"

#include "Bindings/StateCloseWatch.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace Zobrel {

namespace {

constexpr const char* WatchKey = "vandril.boundtypes.watch";
constexpr const char* ValueMetatablePrefix = "vandril.valuemetatable:";

// A key scripts cannot reach (they index with strings and numbers): its
// presence marks the value metatables.
const char ValueMarker = 0;

// Bumped whenever a watched state closes: what slots learnt may then name
// freed tables.
unsigned Generation = 1;
// The registry of the state being closed: nothing learnt from it while
// its collectors run may be kept, since its memory is about to be reused.
const void* ClosingRegistry = nullptr;

struct TypeSlot {
    const char* name = nullptr;
    // The accepted metatables below hold for this generation only.
    unsigned generation = 0;
    // Metatables that passed a check against the name, as checks find them.
    // Registered metatables live as long as their state, and any state
    // closing starts a new generation, so each stays a valid identity.
    static constexpr int AcceptedCapacity = 8;
    const void* accepted[AcceptedCapacity] = {};
    int acceptedCount = 0;

    bool Accepts(const void* metatable) const
    {
        if (generation != Generation)
            return false;
        for (int i = 0; i < acceptedCount; ++i) {
            if (accepted[i] == metatable)
                return true;
        }
        return false;
    }

    void Accept(const void* metatable)
    {
        if (generation != Generation) {
            generation = Generation;
            acceptedCount = 0;
        }
        if (acceptedCount < AcceptedCapacity)
            accepted[acceptedCount++] = metatable;
    }
};

// Open addressing on the literal's address; there are a few hundred type
// names. When full, the rest go uncached.
constexpr std::size_t SlotCount = 2048;
TypeSlot Slots[SlotCount];

// The slot a name tries first: the literal's address, spread over the table.
std::size_t HomeIndex(const char* name)
{
    return (reinterpret_cast<std::uintptr_t>(name) * 0x9E3779B97F4A7C15ull) >> 53;
}

TypeSlot* FindSlot(const char* name)
{
    std::size_t index = HomeIndex(name);
    for (std::size_t probe = 0; probe < SlotCount; ++probe, index = (index + 1) % SlotCount) {
        TypeSlot& slot = Slots[index];
        if (slot.name == name)
            return &slot;
        if (!slot.name) {
            slot.name = name;
            return &slot;
        }
    }
    return nullptr;
}

// The slot of a name that has learnt something this generation; null
// otherwise. Most names sit in the first place they probe.
const TypeSlot* FindLearntSlot(const char* name)
{
    const TypeSlot& first = Slots[HomeIndex(name)];
    if (first.name == name)
        return first.generation == Generation ? &first : nullptr;
    const TypeSlot* slot = FindSlot(name);
    return slot && slot->generation == Generation ? slot : nullptr;
}

const void* RegistryOf(lua_State* L) { return lua_topointer(L, LUA_REGISTRYINDEX); }

int ForgetOnClose(lua_State* L)
{
    ClosingRegistry = RegistryOf(L);
    ++Generation;
    return 0;
}

// Whether what is learnt from the state may be kept: true unless it is
// closing. A state seen for the first time gets the watch that tells.
bool WatchState(lua_State* L, const void* registry)
{
    // A new state where a closed one was.
    if (WatchStateClose(L, WatchKey, &ForgetOnClose) && ClosingRegistry == registry)
        ClosingRegistry = nullptr;
    return registry != ClosingRegistry;
}

std::string ValueMetatableKey(const char* typeName) { return std::string(ValueMetatablePrefix) + typeName; }

// The binding library looks a name up in a metatable's members before its
// ".get" table, so the table is shared only where no member has the name
// of a field: then finding it first changes nothing.
void ShareAccessorTable(lua_State* L, int metatable, int value, const char* accessors)
{
    lua_pushstring(L, accessors);
    lua_rawget(L, metatable);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_rawget(L, metatable);
        const bool shadowed = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (shadowed) {
            lua_pop(L, 2);
            return;
        }
    }
    lua_pushstring(L, accessors);
    lua_insert(L, -2);
    lua_rawset(L, value);
}

// Stack: the registered metatable on top, replaced by its value twin.
void MakeValueMetatable(lua_State* L, const char* typeName)
{
    const int metatable = lua_gettop(L);
    lua_newtable(L);
    const int value = lua_gettop(L);
    // The events, so that Lua finds the operators and the indexing on the
    // value's own metatable; all but the collector.
    lua_pushnil(L);
    while (lua_next(L, metatable)) {
        if (lua_type(L, -2) == LUA_TSTRING && std::strncmp(lua_tostring(L, -2), "__", 2) == 0
            && std::strcmp(lua_tostring(L, -2), "__gc") != 0) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, value);
        } else {
            lua_pop(L, 1);
        }
    }
    // Field reads and writes find their getter or setter one step sooner.
    ShareAccessorTable(L, metatable, value, ".get");
    ShareAccessorTable(L, metatable, value, ".set");
    // Members, operator entries and the rest are found through the
    // registered metatable, which scripts see as the value's.
    lua_pushliteral(L, "__metatable");
    lua_pushvalue(L, metatable);
    lua_rawset(L, value);
    lua_pushlightuserdata(L, const_cast<char*>(&ValueMarker));
    lua_pushboolean(L, 1);
    lua_rawset(L, value);
    lua_pushvalue(L, metatable);
    lua_setmetatable(L, value);
    // The binding library's type name and kinship, which it looks up by
    // metatable.
    lua_pushvalue(L, value);
    lua_pushstring(L, typeName);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushliteral(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, value);
        lua_pushvalue(L, metatable);
        lua_rawget(L, -3);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    lua_pushvalue(L, value);
    lua_setfield(L, LUA_REGISTRYINDEX, ValueMetatableKey(typeName).c_str());
    lua_remove(L, metatable);
}

// Pushes the value metatable of the name, made when missing; false with
// nothing pushed when the name is not registered.
bool PushValueMetatableByName(lua_State* L, const char* typeName)
{
    lua_getfield(L, LUA_REGISTRYINDEX, ValueMetatableKey(typeName).c_str());
    if (lua_istable(L, -1))
        return true;
    lua_pop(L, 1);
    luaL_getmetatable(L, typeName);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    MakeValueMetatable(L, typeName);
    return true;
}

// The binding library's check, whose answer the name's slot learns.
[[gnu::noinline]] bool CheckAndLearn(lua_State* L, int index, const char* typeName, const void* metatable)
{
    tolua_Error error;
    if (!tolua_isusertype(L, index, typeName, 0, &error))
        return false;
    // Learnt only from a watched state that is not closing: its metatables'
    // addresses are then forgotten before anything can reuse them.
    TypeSlot* slot = FindSlot(typeName);
    if (slot && WatchState(L, RegistryOf(L)))
        slot->Accept(metatable);
    return true;
}

} // namespace

bool BoundTypeCache::IsOfType(lua_State* L, int index, const char* typeName)
{
    if (!lua_getmetatable(L, index))
        return false;
    const void* metatable = lua_topointer(L, -1);
    lua_settop(L, -2);
    const TypeSlot* slot = FindLearntSlot(typeName);
    if (slot && slot->Accepts(metatable))
        return true;
    return CheckAndLearn(L, index, typeName, metatable);
}

bool BoundTypeCache::PushValueMetatable(lua_State* L, const char* typeName)
{
    // Each state keeps it under the literal's address, one hash look-up
    // away; the name's text is looked up only the first time.
    lua_pushlightuserdata(L, const_cast<char*>(typeName));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        return true;
    lua_pop(L, 1);
    if (!PushValueMetatableByName(L, typeName))
        return false;
    lua_pushlightuserdata(L, const_cast<char*>(typeName));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return true;
}

bool BoundTypeCache::IsValueMetatable(lua_State* L)
{
    if (!lua_istable(L, -1))
        return false;
    lua_pushlightuserdata(L, const_cast<char*>(&ValueMarker));
    lua_rawget(L, -2);
    const bool marked = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return marked;
}

} // namespace Zobrel
