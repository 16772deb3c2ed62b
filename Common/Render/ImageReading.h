#pragma once

#include "Common/Core/Color.h"

#include <cstdint>
#include <string>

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

    // Widens 5:6:5 by repeating the top bits, so that full scale stays 255.
    inline Color ColorFromR5G6B5(std::uint16_t pixel)
    {
        const std::uint32_t r5 = pixel >> 11, g6 = (pixel >> 5) & 0x3Fu, b5 = pixel & 0x1Fu;
        return Color(0xFF000000u | (r5 << 3 | r5 >> 2) << 16 | (g6 << 2 | g6 >> 4) << 8 | (b5 << 3 | b5 >> 2));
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
    // `sourceName` names the file in messages.
    void ReadPngImage(const std::uint8_t* data, int size, MemoryTexture& texture, const std::string& sourceName);

} // namespace Detail

} // namespace Zobrel
