/*
 * Throttles how often sound memory use is published: a refresh that comes too soon after the last
 * one is dropped, otherwise the byte count is stored in MiB as a float engine variable.
 */
#include "Common/Sound/MemoryUsageVariable.h"

#include "Common/Storage/VarManager.h"

namespace Zobrel::Detail {

namespace {

constexpr std::uint32_t REFRESH_INTERVAL_MILLISECONDS = 250;
constexpr float BYTES_PER_MIB = 1048576.0f;

} // namespace

void MemoryUsageVariable::Refresh(std::int64_t bytes, std::uint32_t nowMilliseconds)
{
    // Unsigned subtraction keeps the gap right across a clock wrap; since the stamp starts at
    // zero, nothing is published until the clock passes 250.
    if (nowMilliseconds - lastPublishMilliseconds_ <= REFRESH_INTERVAL_MILLISECONDS)
        return;
    lastPublishMilliseconds_ = nowMilliseconds;
    VarManager::GetInstance()->SetFloat("FModMemoryUsage", static_cast<float>(bytes) / BYTES_PER_MIB);
}

} // namespace Zobrel::Detail
