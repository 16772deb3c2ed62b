#pragma once

#include <lua.hpp>
#include <tolua++.h>

#include <concepts>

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

template <ScriptCollection C>
void PutItem(C* self, unsigned index, typename C::ItemType* item)
{
    self->Put(static_cast<int>(index), item);
}

template <ScriptCollection C>
void InsertItem(C* self, unsigned index, typename C::ItemType* item)
{
    self->Insert(static_cast<int>(index), item);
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
    const void* item = tolua_tousertype(L, 2, nullptr);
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

template <ScriptCollection C>
void SetOwnsObjects(C* self, bool owns)
{
    self->SetOwnsObjects(owns);
}

} // namespace Zobrel
