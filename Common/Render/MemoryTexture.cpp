/*
 * Keeps an image as up to MAX_LEVELS separately allocated level buffers in one of several pixel or
 * block-compressed formats. It tracks the visible size alongside a storage size that block formats
 * round up. Allocation validates size and level count and then sizes each level through
 * GetLevelSize. Loading reads a whole stream and passes it to the DDS, PVR or PNG reader, which
 * allocate the levels and fill them. BuildMipLevels turns one A8R8G8B8 level into a padded
 * power-of-two chain. GetPixel reads level 0 directly or through the DXT and PVRTC decoders.
 */
#include "Common/Render/MemoryTexture.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/Render/DXTDecoder.h"
#include "Common/Render/ImageReading.h"
#include "Common/Storage/FileOpenFlags.h"
#include "Common/Storage/FileStream.h"
#include "Platforms/PowerVR/PvrtcDecoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Zobrel {

namespace {

// The 4:4:4:4 pixel format widened to the 32-bit colour word.
Color ColorFromA4R4G4B4(std::uint16_t pixel)
{
    // Multiplying a 4-bit value by 17 maps 0..15 onto 0..255 exactly; for example 0x8 becomes 136
    // and 0xF becomes 255.
    auto channel = [pixel](int shift) { return std::uint32_t((pixel >> shift) & 0xF) * 17; };
    return Color(channel(12) << 24 | channel(8) << 16 | channel(4) << 8 | channel(0));
}

// Rounds up to a multiple of 4: 5 becomes 8 and 8 stays 8.
int RoundUpTo4(int value) { return (value + 3) & ~3; }

// Level memory. Running out of it is reported like any fatal error, with a
// fixed text: formatting one could need memory itself.
std::uint8_t* AllocateLevel(std::size_t size, bool zeroFill)
{
    // calloc is used where the pixels must start at zero; malloc is used where a reader overwrites
    // every byte.
    void* memory = zeroFill ? std::calloc(size, 1) : std::malloc(size);
    if (!memory)
        PanicError(__FILE__, __LINE__, "Zobrel::MemoryTexture: not enough memory for a texture level");
    return static_cast<std::uint8_t*>(memory);
}

[[noreturn]] void PanicBadLevel(int level)
{
    PanicErrorString(__FILE__, __LINE__,
        Sprintf("Zobrel::MemoryTexture: level %d is outside 0..%d", level, MemoryTexture::MAX_LEVELS - 1));
}

} // namespace

MemoryTexture::MemoryTexture() = default;

MemoryTexture::MemoryTexture(int width, int height, TextureFormat format, int levelCount)
{
    Allocate(width, height, format, levelCount);
}

// Frees every level and returns all fields to an empty A8R8G8B8 image with no levels.
void MemoryTexture::Reset()
{
    scaleX_ = scaleY_ = 1.0f;
    width_ = height_ = textureWidth_ = textureHeight_ = 0;
    format_ = TEXTURE_FORMAT_A8R8G8B8;
    levelCount_ = 0;
    for (LevelData& level : levels_)
        level.reset();
}

void MemoryTexture::Allocate(int width, int height, TextureFormat format, int levelCount)
{
    // The public path zero-fills the levels; readers go through AllocateForReading, which skips
    // the fill because they overwrite it.
    AllocateLevels(width, height, format, levelCount, true);
}

void Detail::AllocateForReading(
    MemoryTexture& texture, int width, int height, TextureFormat format, int levelCount)
{
    texture.AllocateLevels(width, height, format, levelCount, false);
}

void MemoryTexture::AllocateLevels(int width, int height, TextureFormat format, int levelCount, bool zeroFill)
{
    // The old levels are freed before validation, so a panic below never runs with stale sizes
    // over new fields.
    Reset();
    if (width < 0 || width > MAX_SIDE || height < 0 || height > MAX_SIDE)
        PanicErrorString(__FILE__, __LINE__,
            Sprintf("Zobrel::MemoryTexture: a %d x %d image is outside 0..%d", width, height, MAX_SIDE));
    if (levelCount < 1 || levelCount > MAX_LEVEL_COUNT)
        PanicErrorString(__FILE__, __LINE__,
            Sprintf("Zobrel::MemoryTexture: %d levels are outside 1..%d", levelCount, MAX_LEVEL_COUNT));

    format_ = format;
    width_ = textureWidth_ = width;
    height_ = textureHeight_ = height;
    levelCount_ = levelCount;
    // DXT stores 4 x 4 blocks, so the storage size rounds up, e.g. 10 x 6 becomes 12 x 8, while
    // width_ and height_ keep the visible size.
    if (IsDXTFormat(format)) {
        textureWidth_ = RoundUpTo4(width);
        textureHeight_ = RoundUpTo4(height);
    }
    if (IsPVRTCFormat(format) && (width != height || !std::has_single_bit(unsigned(width))))
        PanicErrorString(__FILE__, __LINE__,
            Sprintf(
                "Zobrel::MemoryTexture: a PVRTC image must be square with a power-of-two side, not %d x %d",
                width, height));

    // A zero-sized image keeps all level pointers null, which is how CopyImageLevels and callers
    // recognise an image without pixels.
    if (width < 1 || height < 1)
        return;
    for (int level = 0; level < levelCount; ++level) {
        const size_t size = size_t(GetLevelSize(level));
        levels_[level].reset(AllocateLevel(size, zeroFill));
    }
}

std::uint8_t* MemoryTexture::GetLevelData(int level)
{
    // The bound is MAX_LEVELS, not levelCount_; levels past the count are simply null.
    if (level < 0 || level >= MAX_LEVELS)
        PanicBadLevel(level);
    return levels_[level].get();
}

const std::uint8_t* MemoryTexture::GetLevelData(int level) const
{
    if (level < 0 || level >= MAX_LEVELS)
        PanicBadLevel(level);
    return levels_[level].get();
}

int MemoryTexture::GetPitch() const
{
    // Bytes per storage row. The block formats follow their bits per pixel: 4-bit formats take
    // width / 2, 8-bit formats take width, and 2-bit formats take width / 4.
    switch (format_) {
    case TEXTURE_FORMAT_A8R8G8B8:
        return textureWidth_ * 4;
    case TEXTURE_FORMAT_A4R4G4B4:
    case TEXTURE_FORMAT_R5G6B5:
    case TEXTURE_FORMAT_TILED16:
        return textureWidth_ * 2;
    case TEXTURE_FORMAT_R8G8B8:
        return textureWidth_ * 3;
    case TEXTURE_FORMAT_DXT1:
    case TEXTURE_FORMAT_PVRTC4:
    case TEXTURE_FORMAT_PVRTC4_ALPHA:
        return textureWidth_ / 2;
    case TEXTURE_FORMAT_DXT3:
    case TEXTURE_FORMAT_DXT5:
        return textureWidth_;
    case TEXTURE_FORMAT_PVRTC2:
    case TEXTURE_FORMAT_PVRTC2_ALPHA:
        return textureWidth_ / 4;
    }
    // A format not listed has no pitch.
    return 0;
}

// The size is rounded up to whole bytes. PVRTC levels never go below the minimum grid size, so a
// 32 x 32 PVRTC4 level 3 (4 x 4) is sized as 8 x 8.
int MemoryTexture::GetLevelSize(int level) const
{
    // Shifting an int by 31 or more is undefined; such levels are 1 x 1.
    const int shift = std::clamp(level, 0, 30);
    int width = std::max(textureWidth_ >> shift, 1);
    int height = std::max(textureHeight_ >> shift, 1);
    if (IsDXTFormat(format_)) {
        width = RoundUpTo4(width);
        height = RoundUpTo4(height);
    } else if (format_ == TEXTURE_FORMAT_PVRTC2 || format_ == TEXTURE_FORMAT_PVRTC2_ALPHA) {
        width = std::max(width, 16);
        height = std::max(height, 8);
    } else if (format_ == TEXTURE_FORMAT_PVRTC4 || format_ == TEXTURE_FORMAT_PVRTC4_ALPHA) {
        width = std::max(width, 8);
        height = std::max(height, 8);
    }
    return (width * GetTextureFormatBits(format_) * height + 7) / 8;
}

void MemoryTexture::Assign(const MemoryTexture& other)
{
    // Without this check, Reset would free the source's own levels before they are copied.
    if (&other == this)
        return;
    Reset();
    format_ = other.format_;
    scaleX_ = other.scaleX_;
    scaleY_ = other.scaleY_;
    width_ = other.width_;
    height_ = other.height_;
    textureWidth_ = other.textureWidth_;
    textureHeight_ = other.textureHeight_;
    levelCount_ = other.levelCount_;
    // Walks every slot rather than levelCount_ and copies only the allocated ones, so the copy has
    // exactly the source's non-null levels.
    for (int level = 0; level < MAX_LEVELS; ++level) {
        if (!other.levels_[level])
            continue;
        const size_t size = size_t(other.GetLevelSize(level));
        levels_[level].reset(AllocateLevel(size, false));
        std::memcpy(levels_[level].get(), other.levels_[level].get(), size);
    }
}

// The caller takes ownership of a buffer that came from malloc or calloc, and the slot is null
// afterwards.
std::uint8_t* MemoryTexture::ReleaseLevelData(int level)
{
    if (level < 0 || level >= MAX_LEVELS)
        PanicBadLevel(level);
    return levels_[level].release();
}

void MemoryTexture::BuildMipLevels()
{
    if (format_ != TEXTURE_FORMAT_A8R8G8B8 || levelCount_ != 1 || !levels_[0])
        PanicError(
            __FILE__, __LINE__, "Zobrel::MemoryTexture.BuildMipLevels(): needs one level of A8R8G8B8 pixels");
    // Storage is padded up to powers of two. For example, a 100 x 60 image becomes 128 x 64 with
    // bit_width(128) = 8 levels, from 128 x 64 down to 1 x 1.
    const int width = int(std::bit_ceil(unsigned(textureWidth_)));
    const int height = int(std::bit_ceil(unsigned(textureHeight_)));
    const int levelCount = std::bit_width(unsigned(std::max(width, height)));
    if (levelCount > MAX_LEVEL_COUNT)
        PanicErrorString(__FILE__, __LINE__,
            Sprintf("Zobrel::MemoryTexture.BuildMipLevels(): a %d x %d image needs more than %d levels",
                width, height, MAX_LEVEL_COUNT));

    // The padding is zero-filled, and rows are copied with the old pitch before the storage size
    // changes. width_ and height_ keep the visible size.
    LevelData padded(AllocateLevel(size_t(width) * size_t(height) * 4, true));
    for (int y = 0; y < textureHeight_; ++y)
        std::memcpy(padded.get() + size_t(y) * size_t(width) * 4,
            levels_[0].get() + size_t(y) * size_t(GetPitch()), size_t(textureWidth_) * 4);
    levels_[0] = std::move(padded);
    textureWidth_ = width;
    textureHeight_ = height;
    levelCount_ = levelCount;

    for (int level = 1; level < levelCount; ++level) {
        const int above = level - 1;
        const int aboveWidth = std::max(width >> above, 1), aboveHeight = std::max(height >> above, 1);
        const int levelWidth = std::max(width >> level, 1), levelHeight = std::max(height >> level, 1);
        levels_[level].reset(AllocateLevel(size_t(GetLevelSize(level)), false));
        const std::uint8_t* source = levels_[above].get();
        std::uint8_t* target = levels_[level].get();
        for (int y = 0; y < levelHeight; ++y) {
            // Indices are clamped to the level above, so once that level is 1 pixel wide or tall,
            // both samples on that axis read the same texel.
            const int y0 = std::min(2 * y, aboveHeight - 1), y1 = std::min(2 * y + 1, aboveHeight - 1);
            for (int x = 0; x < levelWidth; ++x) {
                const int x0 = std::min(2 * x, aboveWidth - 1), x1 = std::min(2 * x + 1, aboveWidth - 1);
                const std::uint8_t* texels[4] = { source + (size_t(y0) * size_t(aboveWidth) + size_t(x0)) * 4,
                    source + (size_t(y0) * size_t(aboveWidth) + size_t(x1)) * 4,
                    source + (size_t(y1) * size_t(aboveWidth) + size_t(x0)) * 4,
                    source + (size_t(y1) * size_t(aboveWidth) + size_t(x1)) * 4 };
                std::uint8_t* out = target + (size_t(y) * size_t(levelWidth) + size_t(x)) * 4;
                for (int channel = 0; channel < 4; ++channel)
                    out[channel] = std::uint8_t((2 + texels[0][channel] + texels[1][channel]
                                                    + texels[2][channel] + texels[3][channel])
                        / 4);
            }
        }
    }
}

void MemoryTexture::LoadFromStream(Stream& stream, ImageType type)
{
    // A negative stream size is read as an empty buffer.
    const int size = std::max(stream.GetSize(), 0);
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size_t(size));
    // The read must return the whole stream; a shorter read is fatal.
    if (stream.Read(buffer.get(), size, true) != size)
        PanicError(__FILE__, __LINE__, "Stream read error");

    switch (type) {
    case IMAGE_TYPE_PNG:
        Detail::ReadPngImage(buffer.get(), size, *this, stream.GetSourceName());
        return;
    case IMAGE_TYPE_DDS:
        Detail::ReadDdsImage(buffer.get(), size, *this);
        return;
    case IMAGE_TYPE_PVR:
        Detail::ReadPvrImage(buffer.get(), size, *this);
        return;
    default:
        PanicError(__FILE__, __LINE__, "Invalid image type");
    }
}

void MemoryTexture::LoadFromFile(const std::string& path)
{
    // The format comes from the path's extension alone; an unknown one panics in LoadFromStream.
    FileStream stream(path, OPEN_READ);
    LoadFromStream(stream, GetImageType(path));
}

void* MemoryTexture::GetSystemHandle()
{
    PanicError(__FILE__, __LINE__, "Memory texture doesn't have a system handle");
}

Color MemoryTexture::GetPixel(int x, int y) const
{
    // Bounds use the visible size, so storage padding and rounding read as transparent zero.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Color(0u);

    const std::uint8_t* data = levels_[0].get();
    const std::uint8_t* row = data + size_t(y) * size_t(GetPitch());
    switch (format_) {
    case TEXTURE_FORMAT_A8R8G8B8:
        return Color(Detail::ReadUint32LE(row + x * 4));
    case TEXTURE_FORMAT_A4R4G4B4:
        return ColorFromA4R4G4B4(Detail::ReadUint16LE(row + x * 2));
    case TEXTURE_FORMAT_R8G8B8: {
        const std::uint8_t* pixel = row + x * 3;
        // Bytes are stored blue, green, red, and alpha is forced opaque.
        return Color(0xFF000000u | std::uint32_t(pixel[2]) << 16 | std::uint32_t(pixel[1]) << 8 | pixel[0]);
    }
    case TEXTURE_FORMAT_R5G6B5:
        return Detail::ColorFromR5G6B5(Detail::ReadUint16LE(row + x * 2));
    case TEXTURE_FORMAT_DXT1:
        return GetPixelFromDXTImageHelper<DXTType::DXT1>(x, y, data, textureWidth_, textureHeight_);
    case TEXTURE_FORMAT_DXT3:
        return GetPixelFromDXTImageHelper<DXTType::DXT3>(x, y, data, textureWidth_, textureHeight_);
    case TEXTURE_FORMAT_DXT5:
        return GetPixelFromDXTImageHelper<DXTType::DXT5>(x, y, data, textureWidth_, textureHeight_);
    case TEXTURE_FORMAT_PVRTC2:
    case TEXTURE_FORMAT_PVRTC2_ALPHA:
        return Color(PowerVR::DecodePvrtcPixel(data, x, y, true, textureWidth_, textureHeight_, false));
    case TEXTURE_FORMAT_PVRTC4:
    case TEXTURE_FORMAT_PVRTC4_ALPHA:
        return Color(PowerVR::DecodePvrtcPixel(data, x, y, false, textureWidth_, textureHeight_, false));
    default:
        PanicError(__FILE__, __LINE__, "Unsupported texture pixel format");
    }
}

} // namespace Zobrel
