/*
 * Keeps one opener's live FileHandle pointers in 256 doubly linked lists that are chained through
 * the handles' own links, and picks each handle's list by hashing its address. Add pushes onto the
 * front of a list, Remove unlinks after checking the neighbouring links, and Contains walks one
 * list, each while holding mutex_. GetNext goes bucket by bucket, so iteration follows bucket
 * index and, within a bucket, the newest handle comes first.
 */
#include "Common/Storage/FileHandleRegistry.h"

#include "Common/Core/Fatal.h"

#include <cstdint>

namespace Zobrel {

int FileHandleRegistry::BucketOf(const FileHandle* handle)
{
    // Mixes the address bits that differ between heap blocks into one byte.
    std::uint32_t p = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
    // Only the low 32 address bits count, and the two lowest are cleared. For 0x12345678: 0x1234 ^
    // 0x12345678 masked to 0x444C, then 0x4C ^ 0x44 gives bucket 8, always in 0 to 255.
    std::uint32_t h = ((p >> 16) ^ (p & ~3u)) & 0xFFFF;
    return static_cast<int>((h & 0xFF) ^ (h >> 8));
}

void FileHandleRegistry::Add(FileHandle* handle)
{
    std::lock_guard lock(mutex_);
    FileHandle*& head = buckets_[BucketOf(handle)];
    // A list head must have no previous link; one that does means the chain no longer matches its
    // bucket.
    if (head && head->previous)
        PanicError(__FILE__, __LINE__, "Zobrel::FileHandleRegistry: the list of open handles is damaged");
    handle->previous = nullptr;
    handle->next = head;
    if (head)
        head->previous = handle;
    head = handle;
}

void FileHandleRegistry::Remove(FileHandle* handle)
{
    std::lock_guard lock(mutex_);
    FileHandle*& head = buckets_[BucketOf(handle)];
    // Before anything is unlinked, a handle with a previous link must be that neighbour's next,
    // and a handle without one must be its bucket's head.
    if (handle->previous) {
        if (handle->previous->next != handle)
            PanicError(__FILE__, __LINE__, "Zobrel::FileHandleRegistry: the list of open handles is damaged");
    } else if (head != handle) {
        PanicError(__FILE__, __LINE__, "Zobrel::FileHandleRegistry: the list of open handles is damaged");
    }
    if (handle->next && handle->next->previous != handle)
        PanicError(__FILE__, __LINE__, "Zobrel::FileHandleRegistry: the list of open handles is damaged");

    if (handle->previous)
        handle->previous->next = handle->next;
    else
        head = handle->next;
    if (handle->next)
        handle->next->previous = handle->previous;
}

bool FileHandleRegistry::Contains(const FileHandle* handle) const
{
    if (!handle)
        return false;
    std::lock_guard lock(mutex_);
    for (const FileHandle* h = buckets_[BucketOf(handle)]; h; h = h->next)
        if (h == handle)
            return true;
    return false;
}

FileHandle* FileHandleRegistry::GetNext(const FileHandle* after) const
{
    std::lock_guard lock(mutex_);
    int bucket = 0;
    if (after) {
        if (after->next)
            return after->next;
        // Once the chain of `after` ends, the walk resumes at the bucket after the one it hashes
        // to.
        bucket = BucketOf(after) + 1;
    }
    for (; bucket < BUCKET_COUNT; ++bucket)
        if (buckets_[bucket])
            return buckets_[bucket];
    return nullptr;
}

} // namespace Zobrel
