/*
 * Maps thread ids to values through a fixed pool of 64 entries chained into 32 hash buckets, all
 * under one spin lock. Adding claims the first entry whose value is zero and pushes it onto its
 * bucket's chain, and deleting unlinks that entry and zeroes it back into the pool.
 */
#include "Common/Core/ThreadList.h"

#include "Common/Core/Fatal.h"

#include <atomic>

namespace Zobrel::Detail {

namespace {

    std::atomic<bool> Destroyed { false };

} // namespace

ThreadList* ThreadList::GetInstance()
{
    // The destructor sets this flag, so a call during or after static destruction fails instead of
    // using a dead object.
    if (Destroyed)
        PanicError(__FILE__, __LINE__, "Trying to access ThreadList singleton but it was already destructed");
    static ThreadList instance;
    return &instance;
}

ThreadList::~ThreadList()
{
    Destroyed = true;
}

int ThreadList::BucketOf(std::uint32_t threadId)
{
    // Mixes the bits from bit 2 up with those from bit 12 up into 10 bits, then folds two 5-bit
    // halves into 0 to 31. For id 0x2A8, folded is 0xAA and the bucket is 0xA ^ 0x5 = 15.
    const std::uint32_t folded = ((threadId >> 2) ^ (threadId >> 12)) & 0x3FF;
    return static_cast<int>((folded & 0x1F) ^ (folded >> 5));
}

ThreadList::Entry* ThreadList::FindEntry(std::uint32_t threadId)
{
    for (Entry* entry = buckets_[BucketOf(threadId)]; entry; entry = entry->next) {
        if (entry->threadId == threadId && entry->value != 0)
            return entry;
    }
    return nullptr;
}

void ThreadList::AddToList(std::uint32_t threadId, std::uint32_t value)
{
    SpinLockGuard guard(&lock_);
    if (FindEntry(threadId))
        PanicError(__FILE__, __LINE__, "Zobrel::Detail::ThreadList.AddToList(): threadId is duplicated");
    if (count_ >= CAPACITY)
        PanicError(__FILE__, __LINE__, "Zobrel::Detail::ThreadList.AddToList(): too many threads in list");
    // The count check above guarantees that a free entry exists, so this scan stays inside the
    // pool.
    Entry* free = entries_;
    while (free->value != 0)
        ++free;
    Entry*& head = buckets_[BucketOf(threadId)];
    *free = Entry { threadId, value, head };
    head = free;
    ++count_;
}

void ThreadList::DeleteFromList(std::uint32_t threadId)
{
    SpinLockGuard guard(&lock_);
    for (Entry** link = &buckets_[BucketOf(threadId)]; *link; link = &(*link)->next) {
        Entry* entry = *link;
        if (entry->threadId == threadId && entry->value != 0) {
            *link = entry->next;
            *entry = Entry {};
            --count_;
            return;
        }
    }
    PanicError(__FILE__, __LINE__, "Zobrel::Detail::ThreadList.DeleteFromList(): threadId not found");
}

std::uint32_t ThreadList::Find(std::uint32_t threadId)
{
    SpinLockGuard guard(&lock_);
    if (Entry* entry = FindEntry(threadId))
        return entry->value;
    PanicError(__FILE__, __LINE__, "Zobrel::Detail::ThreadList.Find(): threadId not found");
}

} // namespace Zobrel::Detail
