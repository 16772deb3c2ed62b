#pragma once

namespace Zobrel {

namespace Detail {

    // The interface every engine lock offers, so that guarded code takes any
    // of them through ScopedLock.
    class ThreadSync {
    public:
        virtual ~ThreadSync() = default;
        virtual void Lock() = 0;
        virtual bool TryLock() = 0;
        virtual bool Unlock() = 0;
    };

} // namespace Detail

// Holds a lock for its lifetime, so the lock is released on every way out of
// the guarded code, exceptions included. A null lock is fatal.
class ScopedLock {
public:
    explicit ScopedLock(Detail::ThreadSync* lock);
    ~ScopedLock() { Release(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    void Release();

private:
    Detail::ThreadSync* held_;
};

} // namespace Zobrel
