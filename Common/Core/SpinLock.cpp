#include "Common/Core/SpinLock.h"

#include <chrono>
#include <thread>

namespace Zobrel {

namespace {

    void PauseProcessor()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

} // namespace

bool SpinLock::TryLock(Byte* byte)
{
    std::uint8_t expected = 0;
    return byte->compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

void SpinLock::Lock(Byte* byte)
{
    if (TryLock(byte))
        return;
    PauseProcessor();
    if (TryLock(byte))
        return;
    std::this_thread::yield();
    if (TryLock(byte))
        return;
    // The holder is descheduled or doing real work: stop burning its core.
    do
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    while (!TryLock(byte));
}

} // namespace Zobrel
