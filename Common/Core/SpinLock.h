#pragma once

#include <atomic>
#include <cstdint>

namespace Zobrel {

// A one-byte lock for the shortest critical regions. It has no owner check:
// a thread that takes a spin lock it already holds waits for ever.
class SpinLock {
public:
    using Byte = std::atomic<std::uint8_t>;

    // Spins once, yields once, then sleeps 1 ms between attempts until the
    // byte is free.
    static void Lock(Byte* byte);
    static bool TryLock(Byte* byte);
    static void Unlock(Byte* byte) { byte->store(0, std::memory_order_release); }
};

class SpinLockGuard {
public:
    explicit SpinLockGuard(SpinLock::Byte* byte)
        : held_(byte)
    {
        SpinLock::Lock(byte);
    }
    ~SpinLockGuard() { Release(); }
    SpinLockGuard(const SpinLockGuard&) = delete;
    SpinLockGuard& operator=(const SpinLockGuard&) = delete;

    void Release()
    {
        if (held_) {
            SpinLock::Unlock(held_);
            held_ = nullptr;
        }
    }

private:
    SpinLock::Byte* held_;
};

} // namespace Zobrel
