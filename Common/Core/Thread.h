#pragma once

namespace Zobrel {

// The engine's thread object. A concrete thread supplies Run, whose result
// becomes the thread's exit code; the platform realisation supplies the rest.
class Thread {
public:
    virtual ~Thread() = default;

    // Priorities run from -3 (lowest) through 0 (normal) to 3 (highest).
    // A thread started suspended runs nothing until Resume.
    virtual void Start(int stackSize, bool startSuspended, int priority) = 0;
    // Asks the thread to stop and returns once its body has returned.
    virtual int Delete() = 0;
    // True once Delete has been asked for; a long-running body polls it.
    virtual bool TestDestroy() = 0;
    // Blocks until the thread has ended and returns its exit code.
    virtual int Wait(int unused) = 0;
    virtual int GetPriority() = 0;
    // Returns the previous priority.
    virtual int SetPriority(int priority) = 0;
    virtual bool IsAlive() = 0;
    virtual bool IsRunning() = 0;
    virtual int Resume() = 0;
    virtual int Run() = 0;
    // Ends the calling thread, which must be this thread, with `exitCode`.
    [[noreturn]] virtual void Exit(int exitCode) = 0;

    // The engine thread the caller runs on: the main-thread object on the
    // main thread, null on a thread the engine did not create.
    static Thread* Current();
};

// The object that stands for the main thread; it is never started.
Thread* GetMainThread();
bool IsMainThread();

} // namespace Zobrel
