/*
 * Converts unsigned integers to and from least-significant-first bytes using shifts alone, so the
 * result depends neither on the processor's byte order nor on how the bytes are aligned.
 */
#pragma once

#include <cstdint>

namespace Zobrel {

// Unsigned integers as the engine's files store them: least significant
// byte first, whatever the processor's own order.

template <typename Unsigned>
Unsigned ReadLittleEndian(const void* bytes)
{
    const auto* in = static_cast<const unsigned char*>(bytes);
    Unsigned value = 0;
    // Walks from the last, most significant byte down, so a 16-bit read of the bytes 0x01 0x02
    // gives 0x0201.
    for (int i = int(sizeof(Unsigned)) - 1; i >= 0; --i)
        value = Unsigned(value << 8) | in[i];
    return value;
}

template <typename Unsigned>
void WriteLittleEndian(void* bytes, Unsigned value)
{
    auto* out = static_cast<unsigned char*>(bytes);
    for (int i = 0; i < int(sizeof(Unsigned)); ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline std::uint32_t ReadLittleEndian32(const void* bytes) { return ReadLittleEndian<std::uint32_t>(bytes); }
inline std::uint64_t ReadLittleEndian64(const void* bytes) { return ReadLittleEndian<std::uint64_t>(bytes); }
inline void WriteLittleEndian32(void* bytes, std::uint32_t value) { WriteLittleEndian(bytes, value); }
inline void WriteLittleEndian64(void* bytes, std::uint64_t value) { WriteLittleEndian(bytes, value); }

} // namespace Zobrel
