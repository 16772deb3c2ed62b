#pragma once

#include <cstdint>

namespace Zobrel::FmodEx::Detail {

// Bytes of decoded and buffered audio that every system of the process
// holds, as the library's memory statistics report them.
void AddAudioBytes(std::int64_t delta);
std::int64_t CurrentAudioBytes();
std::int64_t PeakAudioBytes();

} // namespace Zobrel::FmodEx::Detail
