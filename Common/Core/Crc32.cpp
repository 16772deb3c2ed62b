/*
 * Computes the reflected CRC-32 a byte at a time through a 256-entry table built at compile time.
 * Both entry points invert the register on entry and exit, so a returned checksum passed back as
 * `start` continues it over further data.
 */
#include "Common/Core/Crc32.h"

#include "Common/Core/Strings.h"

#include <array>
#include <cstdint>

namespace Zobrel {

namespace {

    constexpr std::uint32_t POLYNOMIAL = 0xEDB88320;

    constexpr std::array<std::uint32_t, 256> BuildTable()
    {
        std::array<std::uint32_t, 256> table {};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int round = 0; round < 8; ++round)
                c = (c & 1) ? (c >> 1) ^ POLYNOMIAL : c >> 1;
            table[i] = c;
        }
        return table;
    }

    // Built by the compiler, so every thread may read it from the start.
    constexpr std::array<std::uint32_t, 256> TABLE = BuildTable();

    // One table lookup here replaces the eight bit rounds that BuildTable runs for each entry.
    std::uint32_t Step(std::uint32_t c, unsigned char byte) { return (c >> 8) ^ TABLE[(c ^ byte) & 0xFF]; }

} // namespace

unsigned Crc32(unsigned start, const void* data, unsigned length)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint32_t c = ~start;
    for (unsigned i = 0; i < length; ++i)
        c = Step(c, bytes[i]);
    return ~c;
}

unsigned Crc32String(unsigned start, const char* text, bool foldCase)
{
    std::uint32_t c = ~start;
    // A null text counts as empty and leaves `start` unchanged.
    for (const char* p = text; p && *p; ++p) {
        c = Step(c, static_cast<unsigned char>(foldCase ? LowerChar(*p) : *p));
    }
    return ~c;
}

} // namespace Zobrel
