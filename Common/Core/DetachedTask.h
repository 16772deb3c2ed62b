#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace Zobrel {

// Work begun on a thread of its own whose result is taken later, with a time
// limit counted from its beginning. Unlike std::async's future, nothing ever
// joins the thread: work stuck in a driver (an open() that never returns)
// keeps neither its taker nor the process's exit waiting. A result that comes
// after the task was given up goes to `discard` on the task's thread.
template <typename Result> class DetachedTask {
public:
    using Clock = std::chrono::steady_clock;

    DetachedTask(
        std::function<Result()> work, Clock::duration limit, std::function<void(Result&)> discard = {})
        : deadline_(Clock::now() + limit)
        , state_(std::make_shared<State>())
    {
        state_->discard = std::move(discard);
        std::thread([state = state_, work = std::move(work)] {
            state->Deliver(work());
            state->EndRunning();
        }).detach();
    }

    // Gives up a result not taken; never waits.
    ~DetachedTask() { GiveUp(); }

    DetachedTask(const DetachedTask&) = delete;
    DetachedTask& operator=(const DetachedTask&) = delete;

    // The result, however long it takes; once.
    Result Take()
    {
        std::unique_lock lock(state_->mutex);
        state_->delivered.wait(lock, [this] { return state_->result.has_value(); });
        return TakeLocked();
    }

    // The result when it has come within the time limit, once; otherwise
    // nothing, and the task is given up.
    std::optional<Result> TakeInTime()
    {
        std::unique_lock lock(state_->mutex);
        if (state_->delivered.wait_until(lock, deadline_, [this] { return state_->result.has_value(); }))
            return TakeLocked();
        lock.unlock();
        GiveUp();
        return std::nullopt;
    }

    // Whether the work, or the discarding of a result that came too late,
    // still runs on the task's thread; a given-up task too.
    bool IsRunning() const
    {
        const std::lock_guard lock(state_->mutex);
        return state_->running;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable delivered;
        std::optional<Result> result;
        bool givenUp = false;
        bool running = true;
        std::function<void(Result&)> discard;

        void Deliver(Result outcome)
        {
            std::unique_lock lock(mutex);
            if (!givenUp) {
                result = std::move(outcome);
                delivered.notify_all();
                return;
            }
            lock.unlock();
            if (discard)
                discard(outcome);
        }

        void EndRunning()
        {
            const std::lock_guard lock(mutex);
            running = false;
        }
    };

    Result TakeLocked()
    {
        Result taken = std::move(*state_->result);
        state_->result.reset();
        state_->givenUp = true; // taken once: nothing more is delivered
        return taken;
    }

    void GiveUp()
    {
        std::unique_lock lock(state_->mutex);
        if (state_->givenUp)
            return;
        state_->givenUp = true;
        std::optional<Result> unclaimed = std::exchange(state_->result, std::nullopt);
        lock.unlock();
        if (unclaimed && state_->discard)
            state_->discard(*unclaimed);
    }

    Clock::time_point deadline_;
    std::shared_ptr<State> state_;
};

} // namespace Zobrel
