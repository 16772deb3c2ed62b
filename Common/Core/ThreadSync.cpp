/*
 * ScopedLock locks on construction, and Release unlocks at most once, so a later Release or the
 * destructor does nothing.
 */
#include "Common/Core/ThreadSync.h"

#include "Common/Core/Fatal.h"

namespace Zobrel {

ScopedLock::ScopedLock(Detail::ThreadSync* lock)
    : held_(lock)
{
    if (!lock)
        PanicError(__FILE__, __LINE__, "Zobrel::ScopedLock: no lock");
    lock->Lock();
}

void ScopedLock::Release()
{
    if (held_) {
        held_->Unlock();
        held_ = nullptr;
    }
}

} // namespace Zobrel
