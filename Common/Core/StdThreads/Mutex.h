#pragma once

#include "Common/Core/Mutex.h"

#include <mutex>

namespace Zobrel::wxWidgets {

// The platform mutex, on the standard library like the critical section.
class Mutex : public Zobrel::Mutex {
public:
    void Lock() override { mutex_.lock(); }
    bool TryLock() override { return mutex_.try_lock(); }
    bool Unlock() override
    {
        mutex_.unlock();
        return true;
    }

private:
    std::mutex mutex_;
};

} // namespace Zobrel::wxWidgets
