#pragma once

#include "Common/Core/SpinLock.h"

#include <cstdint>

namespace Zobrel::Detail {

// A process-wide map from thread ids to non-zero values, for at most 64
// threads. Every operation takes the list's spin lock; misuse is fatal.
class ThreadList {
public:
    static constexpr int CAPACITY = 64;
    static constexpr int BUCKET_COUNT = 32;

    static ThreadList* GetInstance();

    void AddToList(std::uint32_t threadId, std::uint32_t value);
    void DeleteFromList(std::uint32_t threadId);
    std::uint32_t Find(std::uint32_t threadId);

    ~ThreadList();

private:
    struct Entry {
        std::uint32_t threadId;
        std::uint32_t value; // 0 marks a free record
        Entry* next;
    };

    ThreadList() = default;
    static int BucketOf(std::uint32_t threadId);
    Entry* FindEntry(std::uint32_t threadId);

    int count_ = 0;
    Entry entries_[CAPACITY] {};
    Entry* buckets_[BUCKET_COUNT] {};
    SpinLock::Byte lock_ { 0 };
};

} // namespace Zobrel::Detail
