#include "Common/Sound/MemoryUsageVariable.h"

#include "Common/Core/Clock.h"
#include "Common/Storage/VarManager.h"

namespace Zobrel::Detail {

namespace {

constexpr std::uint32_t RefreshIntervalMs = 250;
constexpr float BytesPerMiB = 1048576.0f;

std::uint32_t lastPublishTick = 0;

} // namespace

void RefreshSoundMemoryUsage(std::int64_t bytes)
{
    std::uint32_t now = GetTickCount();
    if (now - lastPublishTick <= RefreshIntervalMs)
        return;
    lastPublishTick = now;
    VarManager::GetInstance()->SetFloat("FModMemoryUsage", static_cast<float>(bytes) / BytesPerMiB);
}

} // namespace Zobrel::Detail
