#pragma once

#include "Common/Core/CriticalSection.h"

#include <mutex>

namespace Zobrel::wxWidgets {

// The platform critical section. The engine knows its platform thread and
// lock classes by the wxWidgets name, but they rest on the standard library,
// not on the window system, so that every subsystem can own one.
class CriticalSection : public Zobrel::CriticalSection {
public:
    void Lock() override { section_.lock(); }
    // Not offered by the platform section; no caller needs it.
    bool TryLock() override;
    bool Unlock() override
    {
        section_.unlock();
        return true;
    }

private:
    std::recursive_mutex section_;
};

} // namespace Zobrel::wxWidgets
