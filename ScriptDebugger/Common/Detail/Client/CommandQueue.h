#pragma once

#include "ScriptDebugger/Common/Command.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace Kelvash::Detail {

// Received commands on their way from the network thread to the script
// thread. The waiter tests the queue and sleeps under the queue's own lock,
// so a command appended meanwhile always wakes it.
class CommandQueue {
public:
    CommandQueue() = default;
    // Responses of commands never dispatched are destroyed with the queue.
    ~CommandQueue();
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    void Push(const Command& command);
    // Takes the front command out; false when the queue is empty.
    bool Pop(Command& command);
    // Lock-free: the hook asks on every line.
    bool IsEmpty() const { return m_size.load(std::memory_order_acquire) == 0; }
    // Wakes a waiter without queueing anything.
    void Wake();
    // Returns when a command is queued, Wake was called or the deadline passed.
    void WaitUntil(std::chrono::steady_clock::time_point deadline);

private:
    std::mutex m_lock;
    std::condition_variable m_signal;
    std::deque<Command> m_commands;
    bool m_woken = false;
    std::atomic<std::size_t> m_size { 0 };
};

} // namespace Kelvash::Detail
