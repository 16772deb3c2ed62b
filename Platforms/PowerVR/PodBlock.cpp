/*
 * Turns a byte buffer of tagged blocks into a tree of PodBlock views. Each block is an 8-byte
 * start tag holding its id and data length, then its data, then its child blocks, then an end tag
 * carrying the same id with the high bit set. Blocks point into the caller's buffer rather than
 * copying it, so that buffer must outlive them. The Read helpers decode values from a block's own
 * data after checking its size.
 */
#include "Platforms/PowerVR/PodBlock.h"

#include <cstring>

namespace Zobrel::PowerVR {

namespace {

// An end tag is its block's id with this bit set.
constexpr std::uint32_t END_TAG_BIT = 0x80000000u;
constexpr std::size_t TAG_SIZE = 8;
// Real files nest four deep; the limit only keeps hostile files off the stack.
constexpr int MAX_DEPTH = 32;

std::uint32_t LoadU32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

class BlockParser {
public:
    BlockParser(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , size_(size)
    {
    }

    // Reads blocks until `endId`'s end tag (or the end of the data at top level).
    bool ParseSequence(std::vector<PodBlock>& blocks, bool topLevel, std::uint32_t endId, int depth)
    {
        if (depth > MAX_DEPTH)
            return false;
        while (true) {
            // Only the top level may run out of data between blocks; a nested sequence must meet
            // its end tag.
            if (topLevel && at_ == size_)
                return true;
            // at_ never passes size_, so this subtraction cannot wrap.
            if (size_ - at_ < TAG_SIZE)
                return false;
            const std::uint32_t word = LoadU32(data_ + at_);
            const std::uint32_t length = LoadU32(data_ + at_ + 4);
            at_ += TAG_SIZE;
            // An end tag at top level fails the parse, and an end tag's length word is ignored.
            if (word & END_TAG_BIT)
                return !topLevel && word == (endId | END_TAG_BIT);
            // Comparing against the bytes left avoids the overflow that at_ + length could cause.
            if (length > size_ - at_)
                return false;
            PodBlock& block = blocks.emplace_back();
            block.id = word;
            block.data = data_ + at_;
            block.size = length;
            at_ += length;
            // The recursion appends only to block.children, so the reference into blocks stays
            // valid. Even a block with no children must be followed by its end tag.
            if (!ParseSequence(block.children, false, word, depth + 1))
                return false;
        }
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace

const PodBlock* PodBlock::Find(std::uint32_t childId) const
{
    for (const PodBlock& child : children)
        if (child.id == childId)
            return &child;
    return nullptr;
}

std::uint32_t PodBlock::ReadU32() const
{
    return size >= 4 ? LoadU32(data) : 0;
}

float PodBlock::ReadFloat() const
{
    float value = 0.0f;
    ReadFloats(&value, 1);
    return value;
}

bool PodBlock::ReadFloats(float* out, std::size_t count) const
{
    if (size < count * 4)
        return false;
    std::memcpy(out, data, count * 4);
    return true;
}

std::vector<float> PodBlock::ReadFloatArray() const
{
    // Trailing bytes that do not make a whole float are dropped, so 10 bytes give 2 floats.
    std::vector<float> values(size / 4);
    ReadFloats(values.data(), values.size());
    return values;
}

std::vector<std::uint32_t> PodBlock::ReadU32Array() const
{
    std::vector<std::uint32_t> values(size / 4);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = LoadU32(data + i * 4);
    return values;
}

std::string PodBlock::ReadString() const
{
    // Stops at the first zero byte, or takes the whole block when it has none.
    const void* nul = std::memchr(data, 0, size);
    return std::string(reinterpret_cast<const char*>(data), nul ? static_cast<const std::uint8_t*>(nul) - data : size);
}

bool PodBlock::ReadOffset(std::uint32_t& out) const
{
    // Bytes 0x34 0x12 give 0x1234.
    if (size < 1 || size > 4)
        return false;
    out = 0;
    for (std::size_t i = 0; i < size; ++i)
        out |= std::uint32_t(data[i]) << (8 * i);
    return true;
}

bool ParsePodBlocks(const std::uint8_t* data, std::size_t size, std::vector<PodBlock>& blocks)
{
    BlockParser parser(data, size);
    return parser.ParseSequence(blocks, true, 0, 0);
}

} // namespace Zobrel::PowerVR
