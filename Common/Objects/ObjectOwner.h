#pragma once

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
//   engine slot   the engine holds it in a slot of its own (the root scene,
//                 the skin scene, an instance the engine made for itself).
// Taking ownership of an object that already has an owner is refused: by
// the script interface with a script error naming the object and its owner
// (DescribeOwnerRefusal), and by the engine's own code as a fatal error,
// since it checks first. Lua's claim is the one exception: an owner that
// takes a Lua-owned object takes it from Lua. Giving ownership up leaves
// the object to nobody. Whoever asks "may this be freed here?" (delete,
// the collectors, takeownership, the engine's own clean-ups) asks this
// record.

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
    // The holder let go, or is about to free the thing itself.
    void Clear()
    {
        type = nullptr;
        holder = nullptr;
    }
    // The holder lets go (when there is one); the thing is nobody's.
    void Release(void* owned);

private:
    const OwnerType* type = nullptr;
    void* holder = nullptr;
};

// Why `object` can't be taken by a new owner ("Zobrel::Scene 'root' already
// has an owner: the application's root scene"); empty when it can.
std::string DescribeOwnerRefusal(const Object* object);

// Takes the object out of its owner (collection, slot or record) without
// freeing it; afterwards nobody owns it. Nothing happens to an object
// nobody owns.
void ReleaseFromOwner(Object* object);

// Makes the engine the owner of a copy it keeps for itself outside the
// scene tree (a control's copy of its skin, the cursor manager's copies):
// code inside the copy may reach it, but no collection takes it and no
// script deletes it. The keeper frees it (DeleteWhenIdle). Fatal for an
// object that has an engine owner: the copy is new.
void KeepAsEngineCopy(Object* copy);

// An instance the engine makes for itself (the defaults an object is
// compared with when written, an object being read): an engine slot while
// the engine works with it. It deletes the instance only if the slot still
// holds it; whatever a script did with it meanwhile, it is then another
// owner's or nobody's. Release hands it to the caller instead.
class EngineInstance {
public:
    // Fatal for an object that has an owner: the engine checks first.
    explicit EngineInstance(Object* object);
    ~EngineInstance();
    EngineInstance(const EngineInstance&) = delete;
    EngineInstance& operator=(const EngineInstance&) = delete;

    Object* Get() const { return object; }
    // Null when the slot no longer holds it.
    Object* Release();

private:
    Object* object;
};

} // namespace Zobrel
