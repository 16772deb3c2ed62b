#pragma once

#include <cstdint>

namespace Zobrel {

// One 24-byte record of a packed bundle's directory.
struct PackedBundleEntry {
    static constexpr std::uint32_t DIRECTORY = 0x01;

    std::int64_t dataOffset = 0; // absolute position of the first byte; 0 for a directory
    std::int64_t size = 0;
    std::uint32_t flags = 0;
    std::uint32_t nameOffset = 0; // into the bundle's name table

    bool IsDirectory() const { return (flags & DIRECTORY) != 0; }
};

} // namespace Zobrel
