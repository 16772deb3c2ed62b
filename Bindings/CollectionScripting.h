#pragma once

#include "Bindings/EngineOwnership.h"
#include "Bindings/ToluaHelpers.h"
#include "Common/Objects/Object.h"

#include <lua.hpp>
#include <tolua++.h>

#include <concepts>
#include <string>
#include <type_traits>

// The members that the four script collection classes (ObjectCollection,
// AnimatorCollection, ActorCollection, MarkerCollection) share, as the
// binding computes them over the engine's Collection. Packages bind them
// as "tolua_outside" functions of the collection class.

namespace Zobrel {

template <class C>
concept ScriptCollection = requires(C collection) { typename C::ItemType; collection.GetCount(); };

// Reads out of range are the collection's fatal "Index out of bounds".
template <ScriptCollection C>
typename C::ItemType* GetFirstItem(const C* self)
{
    return self->GetFirst();
}

template <ScriptCollection C>
typename C::ItemType* GetLastItem(const C* self)
{
    return self->GetLast();
}

template <ScriptCollection C>
typename C::ItemType* GetItem(const C* self, unsigned index)
{
    return self->Get(static_cast<int>(index));
}

// An owning collection refuses an item that has an owner (the one rule of
// Common/Objects/ObjectOwner.h) with a script error, before anything changes.
template <ScriptCollection C>
void CheckMayStore(lua_State* L, const C* self, const typename C::ItemType* item, const char* action)
{
    if constexpr (std::is_base_of_v<Object, typename C::ItemType>) {
        if (self->GetOwnsObjects())
            CheckMayTakeOwnership(L, item, action);
    }
}

template <ScriptCollection C>
void PutItem(C* self, lua_State* L, unsigned index, typename C::ItemType* item)
{
    // An item put back in its own place stays as it is.
    if (index >= static_cast<unsigned>(self->GetCount()) || self->Get(static_cast<int>(index)) != item)
        CheckMayStore(L, self, item, "Put");
    self->Put(static_cast<int>(index), item);
}

template <ScriptCollection C>
void InsertItem(C* self, lua_State* L, unsigned index, typename C::ItemType* item)
{
    CheckMayStore(L, self, item, "Insert");
    self->Insert(static_cast<int>(index), item);
}

template <ScriptCollection C>
typename C::ItemType* AddItem(C* self, lua_State* L, typename C::ItemType* item)
{
    CheckMayStore(L, self, item, "Add");
    return self->Add(item);
}

template <ScriptCollection C>
void RemoveItemAt(C* self, unsigned index)
{
    self->Remove(static_cast<int>(index));
}

template <ScriptCollection C>
typename C::ItemType* ExtractItemAt(C* self, unsigned index)
{
    return self->Extract(static_cast<int>(index));
}

// The item forms of Remove and Extract. Their overload check lets nil
// through, which scripts mean as any other non-item argument: an index, nil
// reading as 0.
template <ScriptCollection C>
void RemoveItem(C* self, typename C::ItemType* item)
{
    if (item)
        self->Remove(item);
    else
        RemoveItemAt(self, 0);
}

template <ScriptCollection C>
typename C::ItemType* ExtractItem(C* self, typename C::ItemType* item)
{
    return item ? self->Extract(item) : ExtractItemAt(self, 0);
}

// The item is only compared, never used: it is read without the
// destroyed-object check, so a dead object is simply not found.
template <ScriptCollection C>
int IndexOfItem(const C* self, lua_State* L)
{
    const void* item = ToluaToAddress(L, 2);
    for (int i = 0; i < self->GetCount(); ++i) {
        if (self->Get(i) == item)
            return i;
    }
    return -1;
}

template <ScriptCollection C>
bool ExistsItem(const C* self, lua_State* L)
{
    return IndexOfItem(self, L) >= 0;
}

template <ScriptCollection C>
unsigned GetCount(const C* self)
{
    return static_cast<unsigned>(self->GetCount());
}

// Growing adds empty slots; shrinking drops (and, when owned, deletes) items.
template <ScriptCollection C>
void SetCount(C* self, unsigned count)
{
    self->SetCount(count);
}

template <ScriptCollection C>
bool GetOwnsObjects(const C* self)
{
    return self->GetOwnsObjects();
}

// An owning collection takes its items: each must be free, and there once.
template <ScriptCollection C>
void SetOwnsObjects(C* self, lua_State* L, bool owns)
{
    const std::string refusal = self->DescribeRefusedOwnsObjects(owns);
    if (!refusal.empty())
        luaL_error(L, "ownsObjects: %s", refusal.c_str());
    if (owns && !self->GetOwnsObjects()) {
        for (int i = 0; i < self->GetCount(); ++i) {
            const auto* item = self->Get(i);
            if (item && self->IndexOf(item) != i)
                luaL_error(L, "ownsObjects: the collection holds an item twice");
            if constexpr (std::is_base_of_v<Object, typename C::ItemType>)
                CheckMayTakeOwnership(L, item, "ownsObjects");
        }
    }
    self->SetOwnsObjects(owns);
}

} // namespace Zobrel
