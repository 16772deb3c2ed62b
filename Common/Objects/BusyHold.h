#pragma once

#include <cstdint>

namespace Zobrel {

class Object;

// The busy hold: an object the engine is working on stays alive until the
// operation ends.
//
// The rule. An engine operation that goes on using an object after running
// code a script can reach (a callback, a notification, a script property, a
// script class's CreateInstance, the look-up of a script method) holds that
// object busy from before that code runs until it is done with the object:
//   - a walk of the scene tree holds each actor it has entered, so the actor
//     whose callback runs has all its ancestors held;
//   - a script actor holds itself while it looks up and runs its method;
//   - cloning, assigning, writing (dumping, saving) and reading hold the
//     object, and its source;
//   - reading or setting a script property holds the property record, the
//     class record that owns it and the object.
// A hold on an object also holds the class it had: an object moved off a
// script class while it is held (OverrideClassInfo) keeps that class until
// the outermost hold ends, so that what the operation walks of the class
// (its property and collection records, its archive layout) stays whole
// though the script deletes the class meanwhile.
// Deleting a busy object (DeleteWhenIdle) withdraws it at once: scripts
// lose it, and an owner that lets deleted things go loses it; it is freed
// when the outermost hold on it ends.
// Deleting an idle object frees it at once. Any code that deletes an object
// the engine may be working on goes through DeleteWhenIdle.
//
// The holds are counted in the object itself, so taking and dropping one
// touches nothing else: they sit on every callback and every step of every
// walk. Main thread only, like the objects themselves.
class BusyMark {
public:
    bool IsBusy() const { return state >= ONE_HOLD; }
    bool IsDeleted() const { return (state & DELETED) != 0; }
    bool KeepsClasses() const { return (state & KEEPS_CLASSES) != 0; }

    void Take() { state += ONE_HOLD; }
    // True when that was the outermost hold and something waited for it:
    // the object is to be freed, or the classes it left let go.
    bool Drop() { return (state -= ONE_HOLD) - 1 < WAITING; }
    void MarkDeleted() { state |= DELETED; }
    void MarkKeepsClasses() { state |= KEEPS_CLASSES; }
    void ClearKeepsClasses() { state &= ~KEEPS_CLASSES; }

private:
    // The count of holds, shifted, and two bits of what waits for the last
    // hold beside it: one subtraction and one comparison tell that the last
    // hold went and something waited for it.
    static constexpr uint32_t DELETED = 1;
    static constexpr uint32_t KEEPS_CLASSES = 2;
    static constexpr uint32_t WAITING = DELETED | KEEPS_CLASSES;
    static constexpr uint32_t ONE_HOLD = 4;
    uint32_t state = 0;
};

namespace BusyHoldDetail {
    // Lets go of the classes the object left while it was held
    // (Common/Objects/Object.cpp); nothing for anything else.
    void DropKeptClasses(const Object* object);
    inline void DropKeptClasses(const void*) {}
} // namespace BusyHoldDetail

// Holds the object busy while it lives (nothing for null). T is an object or
// a record class: anything whose GetBusyMark() gives its mark and whose
// destructor is virtual.
template <class T>
class [[nodiscard]] BusyHold {
public:
    explicit BusyHold(const T* object)
        : object(object)
    {
        if (object)
            object->GetBusyMark().Take();
    }
    ~BusyHold()
    {
        if (object && object->GetBusyMark().Drop()) [[unlikely]]
            EndLastHold(object);
    }
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;

private:
    [[gnu::noinline]] static void EndLastHold(const T* object)
    {
        BusyHoldDetail::DropKeptClasses(object);
        if (object->GetBusyMark().IsDeleted())
            delete const_cast<T*>(object);
    }

    const T* object;
};

class ClassInfo;

namespace BusyHoldDetail {
    // Takes the object out of the scripts' reach, and out of an owner that
    // lets deleted things go.
    void Withdraw(Object* object);
    // Takes the class's name out of the class registry (Common/Objects/ClassInfo.cpp).
    void Withdraw(ClassInfo* info);
    inline void Withdraw(const void*) {}
} // namespace BusyHoldDetail

// Frees the object now when nothing holds it busy; otherwise takes it out of
// its owner now and frees it when the last hold ends. Null is nothing; an
// object already deleted and waiting for its holds stays as it is.
template <class T>
void DeleteWhenIdle(T* object)
{
    if (!object)
        return;
    BusyMark& mark = object->GetBusyMark();
    if (!mark.IsBusy()) {
        delete object;
        return;
    }
    if (mark.IsDeleted())
        return;
    mark.MarkDeleted();
    BusyHoldDetail::Withdraw(object);
}

} // namespace Zobrel
