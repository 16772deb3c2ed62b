#pragma once

#include <cstdint>

namespace Zobrel::Detail {

// Publishes the bytes sound holds as the engine variable "FModMemoryUsage"
// (in MiB), at most every 250 ms.
void RefreshSoundMemoryUsage(std::int64_t bytes);

} // namespace Zobrel::Detail
