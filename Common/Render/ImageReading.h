#pragma once

#include <cstdint>

namespace Zobrel {

class MemoryTexture;

namespace Detail {

    inline std::uint16_t ReadUint16LE(const std::uint8_t* bytes)
    {
        return std::uint16_t(bytes[0] | bytes[1] << 8);
    }

    inline std::uint32_t ReadUint32LE(const std::uint8_t* bytes)
    {
        return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
            | std::uint32_t(bytes[3]) << 24;
    }

    // Header fields are unsigned; anything beyond the int range is as
    // invalid as any other out-of-range value, so it saturates.
    inline int HeaderFieldToInt(std::uint32_t value)
    {
        return value > 0x7FFFFFFFu ? 0x7FFFFFFF : int(value);
    }

    // Fills the allocated levels of `texture` one after the other from
    // `data + offset` and answers the offset after the last. A file shorter
    // than its levels is fatal with `truncatedText`.
    int CopyImageLevels(const std::uint8_t* data, int size, int offset, MemoryTexture& texture,
        const char* truncatedText);

    void ReadDdsImage(const std::uint8_t* data, int size, MemoryTexture& texture);
    void ReadPvrImage(const std::uint8_t* data, int size, MemoryTexture& texture);
    void ReadPngImage(const std::uint8_t* data, int size, MemoryTexture& texture);

} // namespace Detail

} // namespace Zobrel
