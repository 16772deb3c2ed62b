#pragma once

#include "Common/Render/Texture.h"

#include <cstdint>
#include <vector>

namespace Zobrel {

// A 1-bit mask of the pixels an image counts as hit, run-length coded as PVR
// files carry it. The data start with one 32-bit little-endian offset per
// row, from the start of the data to the row's runs; a row's runs are bytes
// that alternate miss, hit, miss, ... beginning with a miss.
//
// The data come from files: a row whose offset or runs do not reach a pixel
// counts that pixel as a miss.
class HitMaskTexture : public Texture {
public:
    HitMaskTexture(int width, int height, const std::uint8_t* data, int size);

    int GetMemorySize() const override { return int(data_.size()); }
    void* GetSystemHandle() override;
    // Opaque white on a hit, 0 on a miss and outside the image.
    Color GetPixel(int x, int y) const override;
    bool HasPixelAccess() const override { return true; }

    const std::vector<std::uint8_t>& GetData() const { return data_; }

private:
    bool IsHit(int x, int y) const;

    std::vector<std::uint8_t> data_;
};

} // namespace Zobrel
