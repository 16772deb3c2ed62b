#pragma once

#include <cstdint>

namespace Zobrel::Detail {

// Publishes the bytes sound holds as the engine variable "FModMemoryUsage"
// (in MiB), at most every 250 ms. Each sound system keeps its own, on the
// sound layer's clock.
class MemoryUsageVariable {
public:
    void Refresh(std::int64_t bytes, std::uint32_t nowMilliseconds);

private:
    std::uint32_t lastPublishMilliseconds_ = 0;
};

} // namespace Zobrel::Detail
