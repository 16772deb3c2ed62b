#pragma once

#include "Common/Render/HitMaskTexture.h"
#include "Common/Render/ImageType.h"
#include "Common/Render/Texture.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace Zobrel {

class MemoryTexture;
class Stream;

namespace Detail {
// Allocate for readers that overwrite every byte of every level at once.
void AllocateForReading(MemoryTexture& texture, int width, int height, TextureFormat format, int levelCount);
} // namespace Detail

// An image in main memory, with its mip levels: what the image readers
// produce and what device textures are uploaded from. Used by one thread at
// a time (the main thread or the texture preloading thread).
class MemoryTexture : public Texture {
public:
    static constexpr int MAX_LEVELS = 12;
    static constexpr int MAX_LEVEL_COUNT = 11;
    static constexpr int MAX_SIDE = 4095;

    // An empty image: 0 x 0, format 0, one level without data.
    MemoryTexture();
    MemoryTexture(int width, int height, TextureFormat format, int levelCount);

    // Frees every level and makes `levelCount` zero-filled levels. Sides
    // beyond 0..4095 and counts beyond 1..11 are fatal, so are PVRTC images
    // that are not square with a power-of-two side.
    void Allocate(int width, int height, TextureFormat format, int levelCount);

    // Level 0..11; null for levels beyond the level count.
    std::uint8_t* GetLevelData(int level);
    const std::uint8_t* GetLevelData(int level) const;
    // Gives a level's memory, allocated with std::malloc, to the caller, who
    // frees it with std::free; the level then has no data.
    [[nodiscard]] std::uint8_t* ReleaseLevelData(int level);
    int GetLevelCount() const { return levelCount_; }
    // Bytes per row of level 0 (for block formats, per row of pixels).
    int GetPitch() const;
    int GetLevelSize(int level) const;

    // Pads a one-level 32-bit image to power-of-two sides with transparent
    // black and adds every smaller level down to 1 x 1, each texel the
    // rounded mean of the 2 x 2 texels above it: the levels a device builds
    // for such an image, made ahead (and off the main thread) so that the
    // device only copies them. The image size stays; a chain longer than
    // MAX_LEVEL_COUNT levels is fatal.
    void BuildMipLevels();

    // A deep copy of the image and its levels; the hit mask stays behind.
    void Assign(const MemoryTexture& other);

    // Reads the whole stream and decodes it as the given type. A damaged
    // image is fatal.
    void LoadFromStream(Stream& stream, ImageType type);
    void LoadFromFile(const std::string& path);

    // The run-length hit mask a PVR file carried after its levels; null when
    // none.
    const HitMaskTexture* GetHitMask() const { return hitMask_.get(); }
    void SetHitMask(std::unique_ptr<HitMaskTexture> hitMask) { hitMask_ = std::move(hitMask); }

    void* GetSystemHandle() override;
    // Pixels of level 0; 0 outside the image.
    Color GetPixel(int x, int y) const override;
    bool HasPixelAccess() const override { return true; }

private:
    struct FreeDeleter {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };
    using LevelData = std::unique_ptr<std::uint8_t[], FreeDeleter>;

    friend void Detail::AllocateForReading(MemoryTexture&, int, int, TextureFormat, int);

    void Reset();
    void AllocateLevels(int width, int height, TextureFormat format, int levelCount, bool zeroFill);

    LevelData levels_[MAX_LEVELS];
    int levelCount_ = 1;
    std::unique_ptr<HitMaskTexture> hitMask_;
};

} // namespace Zobrel
