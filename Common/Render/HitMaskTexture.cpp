/*
 * Keeps its own copy of run-length coded hit-mask bytes and answers per-pixel hit tests by walking
 * the runs of the pixel's row.
 */
#include "Common/Render/HitMaskTexture.h"

#include "Common/Core/Fatal.h"

namespace Zobrel {

HitMaskTexture::HitMaskTexture(int width, int height, const std::uint8_t* data, int size)
    : data_(data, data + size)
{
    width_ = textureWidth_ = width;
    height_ = textureHeight_ = height;
}

void* HitMaskTexture::GetSystemHandle()
{
    PanicError(__FILE__, __LINE__, "Hit Mask texture doesn't have a system handle");
}

Color HitMaskTexture::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Color(0u);
    return Color(IsHit(x, y) ? 0xFFFFFFFFu : 0u);
}

bool HitMaskTexture::IsHit(int x, int y) const
{
    // Row y's offset is the four bytes at y * 4; a table too short for that row counts as a miss.
    const size_t rowEntry = size_t(y) * 4;
    if (rowEntry + 4 > data_.size())
        return false;
    const std::uint32_t rowOffset = std::uint32_t(data_[rowEntry]) | std::uint32_t(data_[rowEntry + 1]) << 8
        | std::uint32_t(data_[rowEntry + 2]) << 16 | std::uint32_t(data_[rowEntry + 3]) << 24;
    int covered = 0;
    bool hitRun = false;
    // Run lengths are summed until they pass x, and hitRun flips with each byte. With runs 3, 2,
    // 5, pixel x = 4 is past 3 but within 3 + 2 = 5, which is a hit run.
    for (size_t at = rowOffset; at < data_.size(); ++at, hitRun = !hitRun) {
        covered += data_[at];
        if (covered > x)
            return hitRun;
    }
    return false;
}

} // namespace Zobrel
