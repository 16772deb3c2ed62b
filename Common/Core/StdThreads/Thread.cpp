#include "Common/Core/StdThreads/Thread.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/MainThreadWait.h"

#include <chrono>
#include <new>
#include <system_error>

namespace Zobrel {

namespace {

    // Static initialisation runs on the only thread there is: the main one.
    const std::thread::id MainThreadId = std::this_thread::get_id();

    thread_local Thread* CurrentEngineThread = nullptr;

    // Unwinds the body of a thread that calls Exit.
    struct ThreadExit {
        int exitCode;
    };

    class EmptyThread : public wxWidgets::Thread {
    public:
        int Run() override { return 0; }
    };

} // namespace

Thread* Thread::Current()
{
    if (std::this_thread::get_id() != MainThreadId)
        return CurrentEngineThread;
    return GetMainThread();
}

Thread* GetMainThread()
{
    static Thread* const mainThread = new EmptyThread;
    return mainThread;
}

// Allocates nothing: the fatal-signal path asks it, perhaps while the
// allocator is locked by the code the signal interrupted.
bool IsMainThread() { return std::this_thread::get_id() == MainThreadId; }

namespace wxWidgets {

    Thread::~Thread()
    {
        if (thread_.joinable())
            Delete();
    }

    void Thread::Start(int /*stackSize*/, bool startSuspended, int priority)
    {
        try {
            thread_ = std::thread(&Thread::Entry, this);
        } catch (const std::system_error&) {
            PanicError(__FILE__, __LINE__, "Failed to create thread");
        }
        SetPriority(priority);
        if (!startSuspended)
            Resume();
    }

    void Thread::Entry()
    {
        CurrentEngineThread = this;
        {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return bodyReleased_; });
        }
        // A thread deleted before it ever ran has nothing to stop.
        if (!destroyRequested_) {
            running_ = true;
            try {
                exitCode_ = Run();
            } catch (const ThreadExit& exit) {
                exitCode_ = exit.exitCode;
            } catch (const std::bad_alloc&) {
                // Escaping the thread it would end the process by a signal,
                // without a report.
                PanicError(__FILE__, __LINE__, "Zobrel::Thread: not enough memory");
            }
        }
        running_ = false;
        finished_ = true;
    }

    void Thread::ReleaseBody()
    {
        {
            std::lock_guard lock(mutex_);
            bodyReleased_ = true;
        }
        released_.notify_all();
    }

    int Thread::Resume()
    {
        if (!thread_.joinable())
            return THREAD_NOT_RUNNING;
        ReleaseBody();
        return THREAD_NO_ERROR;
    }

    int Thread::Join()
    {
        if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id())
            return THREAD_NOT_RUNNING;
        const MainThreadWait waiting;
        thread_.join();
        return THREAD_NO_ERROR;
    }

    int Thread::Delete()
    {
        destroyRequested_ = true;
        ReleaseBody();
        return Join();
    }

    int Thread::Wait(int)
    {
        ReleaseBody();
        Join();
        return exitCode_;
    }

    int Thread::SetPriority(int priority)
    {
        const int previous = priority_;
        priority_ = priority;
        return previous;
    }

    bool Thread::IsAlive()
    {
        return thread_.joinable() && !finished_;
    }

    bool Thread::IsRunning()
    {
        return running_;
    }

    void Thread::Exit(int exitCode)
    {
        throw ThreadExit { exitCode };
    }

    void Thread::Sleep(int milliseconds)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

} // namespace wxWidgets

} // namespace Zobrel
