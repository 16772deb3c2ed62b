#pragma once

#include "Common/Objects/BusyHold.h"

#include <cstdint>
#include <string>

namespace Zobrel {

class Object;

// Who frees an engine object, kept in one place.
//
// THE RULE: every engine object has at most one owner at a time, and only
// its owner frees it. The owner is one of:
//   nobody        a script made it and must delete it itself;
//   script value  Lua owns it and its collector frees it;
//   collection    an owning collection holds it (actor, marker, animator and
//                 object collections);
//   record        a class holds it (property and collection records);
//   engine slot   the engine holds it in a slot of its own (EngineSlot: the
//                 root scene, the skin scene, the listener, a temporary it
//                 works with, a copy it keeps).
// Taking ownership of an object that already has an owner is refused: by
// the script interface with a script error naming the object and its owner
// (DescribeOwnerRefusal), and by the engine's own code as a fatal error,
// since it checks first. Lua's claim is the one exception: an owner that
// takes a Lua-owned object takes it from Lua. Whoever asks "may this be
// freed here?" (delete, the collectors, takeownership, the engine's own
// clean-ups) asks this record, and engine code frees only what its own slot
// still holds (EngineSlot::Free).
//
// Ownership ends in one of three ways, each with its own verb:
//   Release   the owner gives the thing up unfreed, and it is nobody's:
//             whoever asked may keep it or hand it to a new owner
//             (OwnerRecord::Release, an engine slot handing out what it
//             holds, an actor leaving its parent, ReleaseFromLua when a
//             class takes a record or a value is about to be destroyed);
//   Disown    the owner has taken the thing out itself, or frees it now:
//             the record only forgets the owner, nothing is called back
//             (OwnerRecord::Disown);
//   Withdraw  something deleted while engine code still works on it goes
//             out of reach at once, out of the scripts' sight, out of an
//             owner that lets deleted things go, a class out of the
//             registry, and is freed when the last hold ends (BusyHold.h).
// Holds are not ownership: they are taken and dropped (BusyMark), and
// keep a thing alive without deciding who frees it.

enum class OwnerKind : uint8_t {
    NOBODY,
    SCRIPT_VALUE,
    COLLECTION,
    RECORD,
    ENGINE_SLOT,
};

// What one sort of owner does for the record.
struct OwnerType {
    OwnerKind kind;
    // How a refusal names the owner, e.g. "the actors of 'box'".
    std::string (*describe)(const void* holder);
    // Takes the owned thing out of the holder without freeing it; the record
    // is left to nobody.
    void (*release)(void* holder, void* owned);
    // A script may delete what this owner holds: it leaves the owner first
    // (a child actor leaves its parent's list).
    bool leavesWhenDeleted = false;
};

// The record an owned thing carries: every Object has one, and so do the
// records a class holds.
class OwnerRecord {
public:
    OwnerKind GetKind() const { return type ? type->kind : OwnerKind::NOBODY; }
    bool HasOwner() const { return type != nullptr; }
    // Held by an owner other than Lua: what the engine frees.
    bool IsEngineHeld() const { return type && type->kind != OwnerKind::SCRIPT_VALUE; }
    // Engine-held, and not to be deleted by a script.
    bool KeepsFromScripts() const { return IsEngineHeld() && !type->leavesWhenDeleted; }
    // Held by an owner that lets the thing go when it is deleted.
    bool LeavesWhenDeleted() const { return type && type->leavesWhenDeleted; }
    bool IsHeldBy(const void* owner) const { return type && holder == owner; }
    void* GetHolder() const { return holder; }
    // Empty for nobody.
    std::string DescribeOwner() const;

    // Fatal when the thing has an engine owner already; Lua's claim is
    // released first. `what` names the thing in the fatal text.
    void Take(const OwnerType& newType, void* newHolder, void* owned, const char* what);
    // The holder took the thing out itself, or is about to free it: the
    // record forgets the holder without calling it back.
    void Disown()
    {
        type = nullptr;
        holder = nullptr;
    }
    // The holder, when there is one, gives the thing up without freeing it
    // (OwnerType::release); the thing is nobody's.
    void Release(void* owned);

private:
    const OwnerType* type = nullptr;
    void* holder = nullptr;
};

// Why `object` can't be taken by a new owner ("Zobrel::Scene 'root' already
// has an owner: the application's root scene"); empty when it can.
std::string DescribeOwnerRefusal(const Object* object);

// What every engine slot shares: its one owner type, which names the slot
// in refusals and empties the slot when the thing leaves it.
class EngineSlotBase {
public:
    EngineSlotBase(const EngineSlotBase&) = delete;
    EngineSlotBase& operator=(const EngineSlotBase&) = delete;

protected:
    // `name` says in refusals what the slot is ("the application's root
    // scene"); it outlives the slot.
    explicit EngineSlotBase(const char* name)
        : name(name)
    {
    }
    ~EngineSlotBase() = default;

    static const OwnerType OWNER_TYPE;
    const char* name;
    void* held = nullptr;

private:
    static std::string Describe(const void* slot);
    static void ReleaseHeld(void* slot, void* owned);
};

// A place where the engine owns one thing of type T (an engine object, or
// anything else with an owner record): the application's scenes and
// listener, a temporary it works with, a copy it keeps. While the slot
// holds it, no other owner takes it and no script deletes it.
template <class T>
class EngineSlot : public EngineSlotBase {
public:
    explicit EngineSlot(const char* name)
        : EngineSlotBase(name)
    {
    }
    // Its keeper empties it before it goes; what it holds may be gone by then.
    ~EngineSlot() = default;

    T* Get() const { return static_cast<T*>(held); }
    // Owns `thing` from now on (null empties the slot); what the slot held
    // before is released, nobody's. Fatal for a thing that has another engine
    // owner: the engine checks first.
    void Put(T* thing)
    {
        Release();
        if (!thing)
            return;
        thing->GetOwnerRecord().Take(OWNER_TYPE, this, thing, NameOf(thing));
        held = thing;
    }
    // Hands out what the slot still holds, nobody's from now on; null when
    // it holds nothing.
    T* Release()
    {
        T* thing = Get();
        held = nullptr;
        if (!thing || !thing->GetOwnerRecord().IsHeldBy(this))
            return nullptr;
        thing->GetOwnerRecord().Disown();
        return thing;
    }
    // Frees what the slot still holds (when the engine is done with it);
    // what left the slot meanwhile is another owner's, or nobody's, and
    // stays. The one way engine code frees what it made for itself.
    void Free() { DeleteWhenIdle(Release()); }

private:
    static const char* NameOf(const T* thing)
    {
        if constexpr (requires { thing->GetClassName(); })
            return thing->GetClassName().c_str();
        else
            return "The engine's object";
    }
};

// An engine slot that frees what it still holds when it goes: a temporary
// the engine works with while script code runs, or a copy it keeps. It
// moves like a std::unique_ptr.
template <class T>
class EngineOwned {
public:
    explicit EngineOwned(T* thing = nullptr, const char* name = "an instance the engine is working with")
        : slot(name)
    {
        slot.Put(thing);
    }
    ~EngineOwned() { slot.Free(); }
    EngineOwned(EngineOwned&& other) noexcept
        : slot(other.slot.name)
    {
        slot.Put(other.slot.Release());
    }
    EngineOwned& operator=(EngineOwned&& other) noexcept
    {
        if (&other != this) {
            T* taken = other.slot.Release();
            slot.Free();
            slot.name = other.slot.name;
            slot.Put(taken);
        }
        return *this;
    }

    T* Get() const { return slot.Get(); }
    T* operator->() const { return slot.Get(); }
    T& operator*() const { return *slot.Get(); }
    explicit operator bool() const { return slot.Get() != nullptr; }
    // Hands it to the caller, nobody's; null when it left the slot.
    T* Release() { return slot.Release(); }
    void Free() { slot.Free(); }
    // Frees what it holds, and owns `thing` instead.
    void Reset(T* thing)
    {
        slot.Free();
        slot.Put(thing);
    }

private:
    // The slot's name moves with what it holds.
    struct MovableSlot : EngineSlot<T> {
        using EngineSlot<T>::EngineSlot;
        using EngineSlot<T>::name;
    };
    MovableSlot slot;
};

// What the engine works with while it runs script code (a scene it loads,
// a copy it makes): held busy, and owned by an engine slot, for the scope.
// A script can neither delete it nor keep it meanwhile; at the end the slot
// frees it unless it was handed on (Release). The hold ends last, so what
// the slot frees while engine code still works on it goes when that ends.
template <class T>
class [[nodiscard]] EngineTemporary {
public:
    EngineTemporary(T* thing, const char* name)
        : busy(thing)
        , owned(thing, name)
        , thing(thing)
    {
    }

    T* Get() const { return thing; }
    T* operator->() const { return thing; }
    // Hands it to the caller, nobody's; null when it left the slot.
    T* Release() { return owned.Release(); }

private:
    BusyHold<T> busy;
    EngineOwned<T> owned;
    T* thing;
};

} // namespace Zobrel
