#pragma once

#include "Common/Storage/FileOpenFlags.h"
#include "Common/Storage/PackedBundleEntry.h"

#include <cstdint>
#include <memory>

namespace Zobrel {

class Bundle;

// The record every open file is known by, whichever opener made it. The
// opener allocates, registers and frees it; registries only link it.
struct FileHandle {
    std::int64_t size = 0;
    std::int64_t position = 0;
    int openFlags = 0; // completed FileOpenFlags
    int descriptor = 0; // of a file opened by the file system; 0 in a packed bundle
    // A packed bundle's own copy of the file's directory entry; null otherwise.
    std::unique_ptr<PackedBundleEntry> entry;
    Bundle* owner = nullptr; // set when opened through the bundle system
    FileHandle* previous = nullptr;
    FileHandle* next = nullptr;

    bool CanWrite() const { return (openFlags & OPEN_WRITE) != 0; }
};

} // namespace Zobrel
