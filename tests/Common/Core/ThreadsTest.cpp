/*
 * Checks the engine's threading pieces against their expected behaviour: recursive critical
 * sections, mutex try-locks and scoped locks, the byte spin lock, the Thread life cycle from a
 * suspended start through delete, exit and a fatal out-of-memory, the main-thread-unavailable mark
 * during a join, priority mapping, lookup of the current thread object, a detached task that times
 * out, and the fixed-size thread list. Fatal paths are checked with EXPECT_EXIT, which runs the
 * statement in a child process and expects exit code 1 with a matching message, so state changed
 * there never reaches the rest of the test.
 */
#include "Common/Core/DetachedTask.h"
#include "Common/Core/MainThreadWait.h"
#include "Common/Core/SpinLock.h"
#include "Common/Core/StdThreads/CriticalSection.h"
#include "Common/Core/StdThreads/Mutex.h"
#include "Common/Core/StdThreads/Thread.h"
#include "Common/Core/ThreadList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Zobrel;

namespace {

// Reports whether another thread can take and drop the lock within five seconds: true means the
// lock was free, false means that thread was still blocked when the wait ran out.
bool LockableFromAnotherThread(Detail::ThreadSync& lock)
{
    auto attempt = std::async(std::launch::async, [&lock] {
        lock.Lock();
        lock.Unlock();
    });
    return attempt.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

// Two Locks from one thread must not deadlock, and only after two Unlocks, each reported true, is
// the section free for another thread.
TEST(LockTest, CriticalSectionIsRecursive)
{
    wxWidgets::CriticalSection section;
    section.Lock();
    section.Lock();
    EXPECT_TRUE(section.Unlock());
    EXPECT_TRUE(section.Unlock());
    EXPECT_TRUE(LockableFromAnotherThread(section));
}

TEST(LockDeathTest, CriticalSectionRefusesTryLock)
{
    wxWidgets::CriticalSection section;
    // The message is a regular expression, so its parentheses are escaped.
    EXPECT_EXIT(section.TryLock(), testing::ExitedWithCode(1), "wxWidgets::CriticalSection::TryLock\\(\\) not supported");
}

TEST(LockTest, MutexTryLockFailsWhileHeldElsewhere)
{
    wxWidgets::Mutex mutex;
    mutex.Lock();
    // TryLock runs on a second thread while this one holds the mutex; it must fail rather than
    // block.
    EXPECT_FALSE(std::async(std::launch::async, [&mutex] { return mutex.TryLock(); }).get());
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
}

TEST(LockTest, ScopedLockReleasesWhenAnExceptionPasses)
{
    wxWidgets::Mutex mutex;
    try {
        // The guard's destructor runs while the exception unwinds, so the TryLock after the catch
        // finds the mutex free.
        ScopedLock guard(&mutex);
        throw std::runtime_error("fails while locked");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();

    ScopedLock guard(&mutex);
    // Releasing twice in a row is accepted and leaves the mutex unlocked.
    guard.Release();
    guard.Release();
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
}

TEST(LockDeathTest, ScopedLockOfNullIsFatal)
{
    // A null lock panics, and the message pattern ties the panic to ThreadSync.cpp.
    EXPECT_EXIT(ScopedLock(nullptr), testing::ExitedWithCode(1), "Panic error in file \".*ThreadSync.cpp\"");
}

TEST(SpinLockTest, SerialisesThreads)
{
    SpinLock::Byte lock { 0 };
    int counter = 0;
    std::vector<std::thread> workers;
    // Four workers add 10000 each under the lock; any lost update would leave less than 40000, and
    // the byte is back to 0 once every guard has gone.
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                SpinLockGuard guard(&lock);
                ++counter;
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(counter, 40000);
    EXPECT_EQ(lock.load(), 0);
}

TEST(SpinLockTest, WaiterTakesTheLockOnceItIsFreed)
{
    SpinLock::Byte lock { 0 };
    // The lock does not count holds, so a second try from the holder fails.
    SpinLock::Lock(&lock);
    EXPECT_FALSE(SpinLock::TryLock(&lock));
    // The byte is unlocked from a thread that never locked it, so ownership is not tied to a
    // thread; the main thread's Lock below spins until the 5 ms sleep ends.
    std::thread holder([&lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        SpinLock::Unlock(&lock);
    });
    SpinLock::Lock(&lock);
    holder.join();
    // 1 means held, now by the main thread.
    EXPECT_EQ(lock.load(), 1);
}

// Counts its turns until it is deleted, or returns at once with a code.
class WorkerThread : public wxWidgets::Thread {
public:
    explicit WorkerThread(bool loop)
        : loop_(loop)
    {
    }
    int Run() override
    {
        // Written from inside the body so the test can check that Current() names this object on
        // its own thread.
        seenAsCurrent = Thread::Current() == this;
        started = true;
        if (!loop_)
            return 7;
        // TestDestroy turns true once Delete is asked for, which ends the loop with code 0.
        while (!TestDestroy()) {
            ++turns;
            Sleep(1);
        }
        return 0;
    }

    std::atomic<bool> started { false };
    std::atomic<bool> seenAsCurrent { false };
    std::atomic<int> turns { 0 };

private:
    bool loop_;
};

TEST(ThreadTest, SuspendedThreadRunsOnlyAfterResume)
{
    WorkerThread worker(false);
    // The second argument true starts the thread suspended; the 10 ms sleep gives a body that was
    // not suspended time to set started.
    worker.Start(0, true, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(worker.started);
    EXPECT_TRUE(worker.IsAlive());
    EXPECT_EQ(worker.Resume(), 0);
    // Wait returns the body's result, 7 for a non-looping worker.
    EXPECT_EQ(worker.Wait(0), 7);
    EXPECT_TRUE(worker.started);
    EXPECT_TRUE(worker.seenAsCurrent);
    EXPECT_FALSE(worker.IsAlive());
}

TEST(ThreadTest, DeleteReturnsAfterTheBodyReturned)
{
    WorkerThread worker(true);
    worker.Start(0, false, 0);
    // Spin until two turns prove the body is inside its loop before deleting it.
    while (worker.turns < 2)
        std::this_thread::yield();
    EXPECT_TRUE(worker.IsRunning());
    // Delete blocks until Run has returned and yields its code 0.
    EXPECT_EQ(worker.Delete(), 0);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_FALSE(worker.IsAlive());
}

TEST(ThreadTest, DeletedBeforeItRanNeverRuns)
{
    WorkerThread worker(false);
    worker.Start(0, true, 0);
    // Deleting a thread that is still suspended ends it without running the body once.
    worker.Delete();
    EXPECT_FALSE(worker.started);
}

TEST(ThreadTest, ExitEndsTheBodyWithItsCode)
{
    class Exiting : public wxWidgets::Thread {
    public:
        int Run() override
        {
            // Exit leaves Run at once, so the return below is never reached and Wait sees 42.
            Exit(42);
            return 0;
        }
    } worker;
    worker.Start(0, false, 0);
    EXPECT_EQ(worker.Wait(0), 42);
}

// Out of memory on an engine thread is the reported fatal error, not a
// signal from an exception that left the thread.
TEST(ThreadDeathTest, RunningOutOfMemoryInTheBodyIsFatal)
{
    class Starving : public wxWidgets::Thread {
    public:
        // A bad_alloc thrown from Run ends the process with the fatal message and exit code 1.
        int Run() override { throw std::bad_alloc(); }
    };
    EXPECT_EXIT(
        {
            Starving worker;
            worker.Start(0, false, 0);
            worker.Wait(0);
        },
        testing::ExitedWithCode(1), "Zobrel::Thread: not enough memory");
}

// A worker that fails while the main thread joins it must not wait for the
// main thread; the mark lasts exactly as long as the join.
TEST(ThreadTest, TheMainThreadIsUnavailableWhileItJoinsAWorker)
{
    class Watching : public wxWidgets::Thread {
    public:
        int Run() override
        {
            // The worker polls for the mark that is set while the main thread sits in Wait below;
            // the deadline keeps it from polling forever.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!IsMainThreadUnavailable() && std::chrono::steady_clock::now() < deadline)
                Sleep(1);
            NoteFailingThread(); // not the main thread: marks nothing
            // Returns 1 only if the mark was still set after the worker's own NoteFailingThread,
            // which is what Wait is expected to hand back.
            return IsMainThreadUnavailable() ? 1 : 0;
        }
    } worker;
    EXPECT_FALSE(IsMainThreadUnavailable());
    worker.Start(0, false, 0);
    EXPECT_EQ(worker.Wait(0), 1);
    // Once Wait has returned, the mark is cleared.
    EXPECT_FALSE(IsMainThreadUnavailable());
}

TEST(ThreadTest, PriorityMapsToThePlatformScale)
{
    WorkerThread worker(false);
    // Levels -3..3 map onto 0..100 as 50 + level × 50/3 with the fraction dropped, e.g. 2 → 83.33
    // → 83 and -2 → 16.67 → 16.
    const int cases[][2] = { { -3, 0 }, { -2, 16 }, { -1, 33 }, { 0, 50 }, { 1, 66 }, { 2, 83 }, { 3, 100 } };
    int previous = 0;
    for (const auto& c : cases) {
        // SetPriority returns the level it replaces, starting from 0.
        EXPECT_EQ(worker.SetPriority(c[0]), previous);
        EXPECT_EQ(worker.GetPlatformPriority(), c[1]);
        previous = c[0];
    }
}

TEST(ThreadTest, CurrentThreadObjects)
{
    EXPECT_NE(GetMainThread(), nullptr);
    // Asked twice, the main thread resolves to the same object each time.
    EXPECT_EQ(Thread::Current(), GetMainThread());
    EXPECT_EQ(Thread::Current(), GetMainThread());
    EXPECT_TRUE(IsMainThread());
    std::thread foreign([] {
        // A thread started outside the engine has no thread object and is not the main thread.
        EXPECT_EQ(Thread::Current(), nullptr);
        EXPECT_FALSE(IsMainThread());
    });
    foreign.join();
}

TEST(DetachedTaskTest, AResultNotTakenInTimeIsDiscardedWhenItComes)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<int> discard;
    std::future<int> discarded = discard.get_future();
    DetachedTask<int> stuck(
        [released] {
            released.wait();
            return 7;
        },
        std::chrono::milliseconds(20), [&discard](int& late) { discard.set_value(late); });
    EXPECT_EQ(std::nullopt, stuck.TakeInTime());
    // Given up, it still runs until its work has come back.
    EXPECT_TRUE(stuck.IsRunning());
    // Letting the work finish after the wait was given up hands 7 to the discard callable.
    release.set_value();
    ASSERT_EQ(std::future_status::ready, discarded.wait_for(std::chrono::seconds(30)));
    EXPECT_EQ(7, discarded.get());
    // Wait until the task stops so it cannot call into discard after this test's locals are gone.
    while (stuck.IsRunning())
        std::this_thread::yield();
}

TEST(ThreadListDeathTest, HoldsSixtyFourThreads)
{
    // The list is one process-wide instance, so every entry added here is deleted at the end.
    Detail::ThreadList* list = Detail::ThreadList::GetInstance();
    for (std::uint32_t id = 1; id <= 64; ++id)
        list->AddToList(id * 4096, id);
    // Find maps a key back to the value added with it.
    EXPECT_EQ(list->Find(4096 * 33), 33u);
    list->DeleteFromList(4096 * 33);
    // A deleted slot can be filled again under the same key with a new value.
    list->AddToList(4096 * 33, 99);
    EXPECT_EQ(list->Find(4096 * 33), 99u);
    // A 65th entry is fatal; it runs in the death-test child, so the parent's list still holds the
    // 64 that the loop below deletes.
    EXPECT_EXIT(list->AddToList(1, 1), testing::ExitedWithCode(1),
        "Zobrel::Detail::ThreadList.AddToList\\(\\): too many threads in list");
    for (std::uint32_t id = 1; id <= 64; ++id)
        list->DeleteFromList(id * 4096);
}

TEST(ThreadListDeathTest, MisuseIsFatal)
{
    Detail::ThreadList* list = Detail::ThreadList::GetInstance();
    // Looking up or deleting a key never added is fatal, as is adding one key twice; the two adds
    // run in the child, so key 5 is never left in the parent's list.
    EXPECT_EXIT(list->Find(5), testing::ExitedWithCode(1), "Zobrel::Detail::ThreadList.Find\\(\\): threadId not found");
    EXPECT_EXIT(list->DeleteFromList(5), testing::ExitedWithCode(1),
        "Zobrel::Detail::ThreadList.DeleteFromList\\(\\): threadId not found");
    EXPECT_EXIT(
        {
            list->AddToList(5, 1);
            list->AddToList(5, 2);
        },
        testing::ExitedWithCode(1), "Zobrel::Detail::ThreadList.AddToList\\(\\): threadId is duplicated");
}

} // namespace
