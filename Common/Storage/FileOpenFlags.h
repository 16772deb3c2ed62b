#pragma once

namespace Zobrel {

// How a file is opened, shared by the file system and the bundles.
enum FileOpenFlags : int {
    OPEN_READ = 0x01,
    OPEN_WRITE = 0x02,
    // Passed by readers that take a whole file in one go; opening ignores it.
    OPEN_THROUGH = 0x04,
    OPEN_CREATE_NEW = 0x10,
    OPEN_CREATE_ALWAYS = 0x20,
    OPEN_CREATE_PARENTS = 0x40,
    // Any of these bits means the opener intends to write.
    OPEN_WRITE_MASK = OPEN_WRITE | OPEN_CREATE_NEW | OPEN_CREATE_ALWAYS,
};

// What a path lookup accepts.
enum PathKind : int {
    FIND_FILE = 1,
    FIND_DIRECTORY = 2,
    FIND_FILE_DIRECTORY = 3,
};

// Adds the bits the given ones imply: creating means reading and writing a
// new file, and a bare open reads.
constexpr int CompleteOpenFlags(int flags)
{
    if (flags & (OPEN_CREATE_ALWAYS | OPEN_CREATE_PARENTS))
        return flags | OPEN_READ | OPEN_WRITE | OPEN_CREATE_NEW;
    if (flags & OPEN_CREATE_NEW)
        return flags | OPEN_READ | OPEN_WRITE;
    if (!(flags & (OPEN_READ | OPEN_WRITE)))
        return flags | OPEN_READ;
    return flags;
}

constexpr bool OpensForWriting(int flags) { return (flags & OPEN_WRITE_MASK) != 0; }

} // namespace Zobrel
