#pragma once

#include "Common/Storage/FileHandle.h"

#include <array>
#include <mutex>

namespace Zobrel {

// The set of live handles one opener keeps, so that every handle operation
// can refuse a handle it never opened or already closed. Handles are chained
// through their own links; the registry never owns them. Every operation
// holds the registry's own lock, which is always taken last.
class FileHandleRegistry {
public:
    static constexpr int BUCKET_COUNT = 256;

    FileHandleRegistry() = default;
    FileHandleRegistry(const FileHandleRegistry&) = delete;
    FileHandleRegistry& operator=(const FileHandleRegistry&) = delete;

    void Add(FileHandle* handle);
    void Remove(FileHandle* handle);
    bool Contains(const FileHandle* handle) const;
    // The first handle when `after` is null, else the one following it in
    // bucket order; null at the end.
    FileHandle* GetNext(const FileHandle* after) const;
    bool IsEmpty() const { return GetNext(nullptr) == nullptr; }

    static int BucketOf(const FileHandle* handle);

private:
    mutable std::mutex mutex_;
    std::array<FileHandle*, BUCKET_COUNT> buckets_ {};
};

} // namespace Zobrel
