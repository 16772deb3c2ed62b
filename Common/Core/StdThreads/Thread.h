#pragma once

#include "Common/Core/Thread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Zobrel::wxWidgets {

// The platform thread: a joinable thread of the standard library that runs
// the object's Run. Platform error codes follow the window system's: 0 for
// success, 3 for a thread that is not running.
class Thread : public Zobrel::Thread {
public:
    enum : int { THREAD_NO_ERROR = 0, THREAD_NOT_RUNNING = 3 };

    Thread() = default;
    // The owner Deletes or Waits first; a thread still running here is asked
    // to stop and joined rather than left to outlive its object.
    ~Thread() override;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The stack size is accepted for the callers' sake; every thread gets the
    // platform's default stack.
    void Start(int stackSize, bool startSuspended, int priority) override;
    int Delete() override;
    bool TestDestroy() override { return destroyRequested_.load(); }
    int Wait(int unused) override;
    int GetPriority() override { return priority_; }
    int SetPriority(int priority) override;
    bool IsAlive() override;
    bool IsRunning() override;
    int Resume() override;
    [[noreturn]] void Exit(int exitCode) override;

    // The window system's scale (0..100, normal 50) for the last priority set.
    // Ordinary users may not raise thread priorities on Linux, so it is only
    // reported here and not handed to the scheduler.
    int GetPlatformPriority() const { return (priority_ + 3) * 100 / 6; }

    static void Sleep(int milliseconds);

private:
    void Entry();
    void ReleaseBody();
    int Join();

    int priority_ = 0;

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool bodyReleased_ = false;
    std::atomic<bool> destroyRequested_ { false };
    std::atomic<bool> running_ { false };
    std::atomic<bool> finished_ { false };
    int exitCode_ = 0;
};

} // namespace Zobrel::wxWidgets
