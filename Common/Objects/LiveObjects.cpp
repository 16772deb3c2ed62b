#include "Common/Objects/LiveObjects.h"

#include "Common/Core/Thread.h"

#include <cassert>
#include <cstdint>
#include <memory>

namespace Zobrel::LiveObjects {

namespace {

bool OnMainThread()
{
    static thread_local const bool onMainThread = IsMainThread();
    return onMainThread;
}

// An open-addressing table (linear probing, deletion by shifting back),
// since every object construction and destruction passes through it and
// a node-based map would add an allocation to each. It is constant
// initialised and never destroyed: no guard is tested on each use, and
// objects with static storage may outlive any destruction order.
class AddressTable {
public:
    constexpr AddressTable() = default;

    void Insert(const void* key, int id)
    {
        if ((count_ + 1) * 2 > size_)
            Grow();
        Slot& slot = slots_[Find(key)];
        if (!slot.key)
            ++count_;
        slot = { key, id };
    }

    void Remove(const void* key)
    {
        if (size_ == 0)
            return;
        size_t hole = Find(key);
        if (!slots_[hole].key)
            return;
        --count_;
        // Pull later members of the probe run into the hole so that every
        // key stays reachable from its home slot without tombstones.
        const size_t mask = size_ - 1;
        for (size_t next = (hole + 1) & mask; slots_[next].key; next = (next + 1) & mask) {
            const size_t home = Home(slots_[next].key);
            const bool homeOutsideGap
                = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
            if (homeOutsideGap) {
                slots_[hole] = slots_[next];
                hole = next;
            }
        }
        slots_[hole] = {};
    }

    int Lookup(const void* key) const
    {
        if (size_ == 0)
            return 0;
        return slots_[Find(key)].id;
    }

    int Count() const { return static_cast<int>(count_); }

private:
    struct Slot {
        const void* key = nullptr;
        int id = 0;
    };

    size_t Home(const void* key) const
    {
        // Objects are at least 16-byte aligned; Fibonacci hashing spreads
        // the remaining bits over the table.
        const std::uint64_t bits = reinterpret_cast<std::uintptr_t>(key) >> 4;
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    // The slot holding the key, or the empty slot where it would go.
    size_t Find(const void* key) const
    {
        const size_t mask = size_ - 1;
        size_t i = Home(key);
        while (slots_[i].key && slots_[i].key != key)
            i = (i + 1) & mask;
        return i;
    }

    void Grow()
    {
        std::unique_ptr<Slot[]> old(slots_);
        const size_t oldSize = size_;
        size_ = oldSize == 0 ? 1024 : oldSize * 2;
        slots_ = new Slot[size_];
        shift_ = 64;
        for (size_t s = size_; s > 1; s >>= 1)
            --shift_;
        count_ = 0;
        for (size_t i = 0; i < oldSize; ++i)
            if (old[i].key)
                Insert(old[i].key, old[i].id);
    }

    Slot* slots_ = nullptr;
    size_t size_ = 0;
    size_t count_ = 0;
    int shift_ = 64;
};

constinit AddressTable table;

} // namespace

// The table takes no lock; an object made or destroyed on another thread
// would corrupt it without a trace, so that is caught where it happens.
// A thread's answer never changes, so each thread asks once: the check sits on
// every script reference's path.
#define ASSERT_ON_MAIN_THREAD() assert(OnMainThread() && "live objects are used on the main thread only")

void Record(const Object* object, int id)
{
    ASSERT_ON_MAIN_THREAD();
    table.Insert(object, id);
}

void Erase(const Object* object)
{
    ASSERT_ON_MAIN_THREAD();
    table.Remove(object);
}

int FindId(const void* address)
{
    ASSERT_ON_MAIN_THREAD();
    return table.Lookup(address);
}

int Count()
{
    ASSERT_ON_MAIN_THREAD();
    return table.Count();
}

} // namespace Zobrel::LiveObjects
