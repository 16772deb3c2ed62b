#include "Common/Core/MainThreadWait.h"

#include "Common/Core/Thread.h"

#include <atomic>

namespace Zobrel {

namespace {

// Waits may nest (a join inside a wait for a result).
std::atomic<int> MainThreadWaits { 0 };
std::atomic<bool> MainThreadFailing { false };

} // namespace

MainThreadWait::MainThreadWait()
    : onMainThread_(IsMainThread())
{
    if (onMainThread_)
        ++MainThreadWaits;
}

MainThreadWait::~MainThreadWait()
{
    if (onMainThread_)
        --MainThreadWaits;
}

void NoteFailingThread()
{
    if (IsMainThread())
        MainThreadFailing = true;
}

bool IsMainThreadUnavailable() { return MainThreadFailing || MainThreadWaits > 0; }

} // namespace Zobrel
