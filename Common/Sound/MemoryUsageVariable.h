#pragma once

#include <cstdint>

namespace Zobrel::Detail {

// The process-wide count of sound bytes behind the engine variable
// "FModMemoryUsage" (in MiB), published at most every 250 ms.
void RefreshSoundMemoryUsage(std::int64_t byteDelta);
std::int64_t SoundMemoryCounter();

} // namespace Zobrel::Detail
