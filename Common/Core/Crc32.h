#pragma once

namespace Zobrel {

// The standard reflected CRC-32 (zlib's), continued from `start` (0 for a
// fresh checksum). A length of 0 returns `start`.
unsigned Crc32(unsigned start, const void* data, unsigned length);

// The same over a C string up to its terminator; with `foldCase` A-Z count
// as a-z, so a text and its lower-case form share one checksum.
unsigned Crc32String(unsigned start, const char* text, bool foldCase);

} // namespace Zobrel
