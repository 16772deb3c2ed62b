/*
 * Implements a stream over one realloc'd buffer whose capacity is tracked apart from its size,
 * with the position kept between 0 and the size. Writes and seeks past the end grow the size
 * through Reserve only when AUTO_RESIZE is set, and ZERO_GROWTH makes the exposed bytes zero.
 * Every end is computed in 64 bits and passed through CheckedEnd, so growing beyond INT_MAX is
 * fatal and is never truncated.
 */
#include "Common/Storage/MemoryStream.h"

#include "Common/Core/Fatal.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Zobrel {

namespace {

constexpr int GROWTH_STEP = 1048576;

int CheckedEnd(std::int64_t end)
{
    if (end > INT_MAX)
        PanicError(__FILE__, __LINE__, "Zobrel::MemoryStream: stream would exceed 2Gb");
    return static_cast<int>(end);
}

} // namespace

MemoryStream::MemoryStream(int size, int flags)
    : flags_(flags)
{
    size = std::max(size, 0);
    if (size > 0) {
        // Leaves room for a little growth without an early reallocation.
        std::int64_t capacity = (static_cast<std::int64_t>(size) + 1535) & ~std::int64_t(1023);
        // With this rounding, a size of 100 gets a capacity of 1024 and a size of 1000 gets 2048,
        // which is 512 to 1535 bytes past the size unless INT_MAX caps it.
        Reallocate(static_cast<int>(std::min<std::int64_t>(capacity, INT_MAX)));
        // Only the first size bytes are zeroed, not the spare capacity.
        if (flags_ & ZERO_INITIAL)
            std::memset(buffer_, 0, static_cast<size_t>(size));
    }
    size_ = size;
}

MemoryStream::MemoryStream(const void* bytes, int size, int flags)
    : flags_(flags)
{
    size = std::max(size, 0);
    if (size > 0) {
        // A null source is fatal only when there is something to copy.
        if (!bytes)
            PanicError(__FILE__, __LINE__, "Zobrel::MemoryStream.MemoryStream(): copyFrom is NULL");
        Reallocate(size);
        std::memcpy(buffer_, bytes, static_cast<size_t>(size));
    }
    size_ = size;
}

MemoryStream::~MemoryStream()
{
    std::free(buffer_);
}

// Sets the capacity exactly: 0 frees the buffer, and a failed realloc is fatal, so buffer_ keeps
// pointing at live memory.
void MemoryStream::Reallocate(int capacity)
{
    if (capacity == capacity_)
        return;
    if (capacity == 0) {
        std::free(buffer_);
        buffer_ = nullptr;
        capacity_ = 0;
        return;
    }
    char* grown = static_cast<char*>(std::realloc(buffer_, static_cast<size_t>(capacity)));
    if (!grown)
        PanicError(__FILE__, __LINE__, "Zobrel::MemoryStream: out of memory");
    buffer_ = grown;
    capacity_ = capacity;
}

void MemoryStream::Reserve(int needed, int zeroTo)
{
    if (needed > capacity_) {
        // Doubling up to 1 MiB, then steps of 1 MiB, keeps reallocations rare.
        std::int64_t grown = capacity_ < 512 ? 1024
            : capacity_ < GROWTH_STEP        ? std::int64_t(capacity_) * 2
                                             : std::int64_t(capacity_) + GROWTH_STEP;
        // The growth step is only a floor, so a larger need is met exactly: with capacity 2048 and
        // needed 10000 the result is 10000, not 4096.
        grown = std::min<std::int64_t>(std::max<std::int64_t>(grown, needed), INT_MAX);
        Reallocate(static_cast<int>(grown));
    }
    // Zeroes from the old size up to zeroTo; Write passes 0 because it overwrites those bytes at
    // once.
    if ((flags_ & ZERO_GROWTH) && zeroTo > size_)
        std::memset(buffer_ + size_, 0, static_cast<size_t>(zeroTo - size_));
}

void MemoryStream::SetSize(int size)
{
    size = std::max(size, 0);
    int oldSize = size_;
    // The capacity is cut or grown to exactly the new size, and the position is pulled back if it
    // now lies past the end.
    Reallocate(size);
    if ((flags_ & ZERO_GROWTH) && size > oldSize)
        std::memset(buffer_ + oldSize, 0, static_cast<size_t>(size - oldSize));
    size_ = size;
    position_ = std::min(position_, size_);
}

// Origins are 0 for the start, 1 for the current position and 2 for the end. With size 10, Seek(5,
// 2) gives 15 and grows the size to 15 under AUTO_RESIZE; otherwise it stops at 10.
int MemoryStream::Seek(int offset, int origin)
{
    std::int64_t target = offset;
    if (origin == 1)
        target += position_;
    else if (origin == 2)
        target += size_;
    if (target <= 0) {
        position_ = 0;
        return 0;
    }
    if (target > size_) {
        if (flags_ & AUTO_RESIZE) {
            int end = CheckedEnd(target);
            Reserve(end, end);
            size_ = end;
        } else {
            target = size_;
        }
    }
    position_ = static_cast<int>(target);
    return position_;
}

int MemoryStream::Read(void* buffer, int count, bool advance)
{
    if (count <= 0)
        return 0;
    // At most the bytes left after the position are copied; with advance false the read only
    // peeks.
    int n = std::min(count, size_ - position_);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, buffer_ + position_, static_cast<size_t>(n));
    if (advance)
        position_ += n;
    return n;
}

bool MemoryStream::ReadByte(char& out)
{
    if (position_ >= size_)
        return false;
    out = buffer_[position_++];
    return true;
}

bool MemoryStream::PeekByte(char& out)
{
    if (position_ >= size_)
        return false;
    out = buffer_[position_];
    return true;
}

void MemoryStream::Write(const void* buffer, int count)
{
    if (count <= 0)
        return;
    int end = CheckedEnd(std::int64_t(position_) + count);
    // Only a write that passes the current size changes it, and the buffer is reallocated only
    // when the end passes the capacity.
    if (end > size_) {
        if (!(flags_ & AUTO_RESIZE))
            PanicError(__FILE__, __LINE__,
                "Failed to write data to MemoryStream: end of stream reached, and auto resize is not allowed");
        if (end > capacity_)
            Reserve(end, 0);
        size_ = end;
    }
    std::memcpy(buffer_ + position_, buffer, static_cast<size_t>(count));
    position_ = end;
}

void MemoryStream::WriteByte(char byte)
{
    if (position_ >= size_) {
        if (!(flags_ & AUTO_RESIZE))
            PanicError(__FILE__, __LINE__,
                "Failed to write data to MemoryStream: end of stream reached, and auto resize is not allowed");
        // Since the position never exceeds the size, this branch appends exactly one byte, and a
        // reallocation is needed only once the size has reached the capacity.
        if (size_ >= capacity_)
            Reserve(CheckedEnd(std::int64_t(position_) + 1), 0);
        size_ = position_ + 1;
    }
    buffer_[position_++] = byte;
}

} // namespace Zobrel
