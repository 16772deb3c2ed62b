#include "Common/Objects/LiveObjects.h"

#include "Common/Core/SpinLock.h"

#include <cstdint>
#include <vector>

namespace Zobrel::LiveObjects {

namespace {

    // An open-addressing table (linear probing, deletion by shifting back),
    // since every object construction and destruction passes through it and
    // a node-based map would add an allocation to each.
    class AddressTable {
    public:
        void Insert(const void* key, int id)
        {
            if ((count_ + 1) * 2 > slots_.size())
                Grow();
            size_t i = Find(key);
            if (!slots_[i].key)
                ++count_;
            slots_[i] = { key, id };
        }

        void Remove(const void* key)
        {
            if (slots_.empty())
                return;
            size_t hole = Find(key);
            if (!slots_[hole].key)
                return;
            --count_;
            // Pull later members of the probe run into the hole so that every
            // key stays reachable from its home slot without tombstones.
            const size_t mask = slots_.size() - 1;
            for (size_t next = (hole + 1) & mask; slots_[next].key; next = (next + 1) & mask) {
                const size_t home = Home(slots_[next].key);
                const bool homeOutsideGap = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
                if (homeOutsideGap) {
                    slots_[hole] = slots_[next];
                    hole = next;
                }
            }
            slots_[hole] = {};
        }

        int Lookup(const void* key) const
        {
            if (slots_.empty())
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
            const size_t mask = slots_.size() - 1;
            size_t i = Home(key);
            while (slots_[i].key && slots_[i].key != key)
                i = (i + 1) & mask;
            return i;
        }

        void Grow()
        {
            std::vector<Slot> old;
            old.swap(slots_);
            const size_t size = old.empty() ? 1024 : old.size() * 2;
            slots_.assign(size, Slot {});
            shift_ = 64;
            for (size_t s = size; s > 1; s >>= 1)
                --shift_;
            count_ = 0;
            for (const Slot& slot : old)
                if (slot.key)
                    Insert(slot.key, slot.id);
        }

        std::vector<Slot> slots_;
        size_t count_ = 0;
        int shift_ = 64;
    };

    struct Registry {
        SpinLock::Byte lock { 0 };
        AddressTable table;
    };

    // Every object construction and destruction takes this lock, almost
    // always free: one exchange, no call, unless another thread holds it.
    class RegistryGuard {
    public:
        explicit RegistryGuard(Registry& registry)
            : lock_(registry.lock)
        {
            if (lock_.exchange(1, std::memory_order_acquire) != 0)
                SpinLock::Lock(&lock_);
        }
        ~RegistryGuard() { SpinLock::Unlock(&lock_); }
        RegistryGuard(const RegistryGuard&) = delete;
        RegistryGuard& operator=(const RegistryGuard&) = delete;

    private:
        SpinLock::Byte& lock_;
    };

    // Never destroyed: objects with static storage may outlive any
    // destruction order chosen for it.
    Registry& TheRegistry()
    {
        static Registry* registry = new Registry;
        return *registry;
    }

} // namespace

void Record(const Object* object, int id)
{
    Registry& registry = TheRegistry();
    RegistryGuard guard(registry);
    registry.table.Insert(object, id);
}

void Erase(const Object* object)
{
    Registry& registry = TheRegistry();
    RegistryGuard guard(registry);
    registry.table.Remove(object);
}

int FindId(const void* address)
{
    Registry& registry = TheRegistry();
    RegistryGuard guard(registry);
    return registry.table.Lookup(address);
}

int Count()
{
    Registry& registry = TheRegistry();
    RegistryGuard guard(registry);
    return registry.table.Count();
}

} // namespace Zobrel::LiveObjects
