#pragma once

namespace Zobrel {

// Marks, for as long as it lives, that the main thread waits for a worker
// thread (joins it or waits for its result). A worker that fails meanwhile
// must not wait for the main thread in turn. On other threads it marks
// nothing.
class MainThreadWait {
public:
    MainThreadWait();
    ~MainThreadWait();
    MainThreadWait(const MainThreadWait&) = delete;
    MainThreadWait& operator=(const MainThreadWait&) = delete;

private:
    const bool onMainThread_;
};

// Called by the fatal paths on the failing thread: once the main thread
// fails, it never comes back to its events.
void NoteFailingThread();

// True while the main thread waits for a worker, and from its failure on:
// a worker's fatal error then has nothing to hand to it.
bool IsMainThreadUnavailable();

} // namespace Zobrel
