/*
 * Guards a deque of commands with one mutex and signals waiters through a condition variable. A
 * separate atomic size lets IsEmpty answer without taking the lock.
 */
#include "ScriptDebugger/Common/Detail/Client/CommandQueue.h"

namespace Kelvash::Detail {

CommandQueue::~CommandQueue()
{
    // Commands that were never popped have their responses discarded here.
    for (Command& command : m_commands)
        command.DiscardResponse();
}

void CommandQueue::Push(const Command& command)
{
    {
        std::lock_guard lock(m_lock);
        m_commands.push_back(command);
        // The size is stored while the lock is still held, so IsEmpty never reports a count older
        // than the deque it describes.
        m_size.store(m_commands.size(), std::memory_order_release);
    }
    m_signal.notify_all();
}

bool CommandQueue::Pop(Command& command)
{
    std::lock_guard lock(m_lock);
    if (m_commands.empty())
        return false;
    command = std::move(m_commands.front());
    m_commands.pop_front();
    m_size.store(m_commands.size(), std::memory_order_release);
    return true;
}

void CommandQueue::Wake()
{
    {
        std::lock_guard lock(m_lock);
        m_woken = true;
    }
    m_signal.notify_all();
}

void CommandQueue::WaitUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(m_lock);
    // The predicate is tested under the lock before sleeping, so a Push or Wake that happened
    // before the wait is not missed, and spurious wakeups go back to sleep.
    m_signal.wait_until(lock, deadline, [this] { return !m_commands.empty() || m_woken; });
    // Resetting the flag means a single Wake ends only the current wait; the next wait sleeps
    // again, whether this one ended by wake, command or timeout.
    m_woken = false;
}

} // namespace Kelvash::Detail
