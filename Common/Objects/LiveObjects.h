#pragma once

namespace Zobrel {

class Object;

// Which objects are alive, by address, with the id each one was given.
// Script references carry a raw pointer and the id the object had when the
// reference was made; asking here instead of reading through the pointer
// tells a live object from a freed one, or from a new object that took the
// freed one's address, without touching freed memory. Main thread only, like
// the object counter: objects are made, used and destroyed there, so no lock
// is taken on the way through every construction and destruction.
namespace LiveObjects {

    // Called by Object's constructor and destructor only, and by the busy
    // hold when a busy object is deleted (it is gone for scripts before it
    // is freed).
    void Record(const Object* object, int id);
    void Erase(const Object* object);

    // The id of the object now living at the address, or 0 when none does.
    int FindId(const void* address);
    int Count();

} // namespace LiveObjects

} // namespace Zobrel
