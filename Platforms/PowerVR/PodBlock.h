#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zobrel::PowerVR {

// One block of a POD file: its own data, then any child blocks up to its end
// tag. Every block is read this way, so blocks we do not know are skipped
// whole, children and all.
struct PodBlock {
    std::uint32_t id = 0;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::vector<PodBlock> children;

    const PodBlock* Find(std::uint32_t childId) const;

    std::uint32_t ReadU32() const;
    std::int32_t ReadI32() const { return std::int32_t(ReadU32()); }
    float ReadFloat() const;
    // Reads `count` floats, or none when the block is shorter.
    bool ReadFloats(float* out, std::size_t count) const;
    std::vector<float> ReadFloatArray() const;
    std::vector<std::uint32_t> ReadU32Array() const;
    std::string ReadString() const;
    // An unsigned little-endian number of 1 to 4 bytes.
    bool ReadOffset(std::uint32_t& out) const;
};

// Splits `data` into top-level blocks. False on a block that runs past the
// end of its parent or an end tag that does not match its start.
bool ParsePodBlocks(const std::uint8_t* data, std::size_t size, std::vector<PodBlock>& blocks);

} // namespace Zobrel::PowerVR
