/*
 * Reads a PVR texture file held in memory into a MemoryTexture. ReadHeader checks the 52-byte
 * header and turns its fields into size, level count and format, ending in PanicError on anything
 * it does not accept. ReadPvrImage then allocates the texture to that shape, copies the levels
 * that follow the header, and hands any bytes left over to a hit mask.
 */
#include "Common/Core/Fatal.h"
#include "Common/Render/ImageReading.h"
#include "Common/Render/MemoryTexture.h"

#include <cstring>
#include <memory>

namespace Zobrel::Detail {

namespace {

    // The header's length, which a valid file also stores in its first word; level data begin at
    // this offset.
    constexpr int PVR_HEADER_SIZE = 52;
    constexpr std::uint32_t MIP_MAPS_FLAG = 0x100;
    constexpr std::uint32_t TWIDDLED_FLAG = 0x200;
    constexpr std::uint32_t CUBE_MAP_FLAG = 0x1000;
    // The low byte of the flags word at offset 16 holds the pixel type.
    constexpr std::uint32_t PIXEL_TYPE_MASK = 0xFF;

    enum PvrPixelType : std::uint32_t {
        PVR_ARGB_4444 = 16,
        PVR_ARGB_8888 = 18,
        PVR_RGB_565 = 19,
        PVR_RGB_888 = 21,
        PVR_PVRTC2 = 24,
        PVR_PVRTC4 = 25,
    };

    struct PvrHeader {
        int width;
        int height;
        int levelCount;
        TextureFormat format;
    };

    // Uncompressed data are taken byte for byte, without reordering channels.
    TextureFormat FormatOfPixelType(std::uint32_t pixelType, bool hasAlpha)
    {
        // PVRTC types split on the header's alpha word; each uncompressed type maps to one format.
        // Any other type ends in PanicError.
        switch (pixelType) {
        case PVR_ARGB_4444:
            return TEXTURE_FORMAT_A4R4G4B4;
        case PVR_ARGB_8888:
            return TEXTURE_FORMAT_A8R8G8B8;
        case PVR_RGB_565:
            return TEXTURE_FORMAT_R5G6B5;
        case PVR_RGB_888:
            return TEXTURE_FORMAT_R8G8B8;
        case PVR_PVRTC2:
            return hasAlpha ? TEXTURE_FORMAT_PVRTC2_ALPHA : TEXTURE_FORMAT_PVRTC2;
        case PVR_PVRTC4:
            return hasAlpha ? TEXTURE_FORMAT_PVRTC4_ALPHA : TEXTURE_FORMAT_PVRTC4;
        }
        PanicError(__FILE__, __LINE__, "Unsupported PVR pixel format");
    }

    PvrHeader ReadHeader(const std::uint8_t* data, int size)
    {
        // A zero surface count is rejected here as an invalid header and any count other than one
        // below, so exactly one surface passes.
        if (size < PVR_HEADER_SIZE || ReadUint32LE(data) != PVR_HEADER_SIZE || std::memcmp(data + 44, "PVR!", 4) != 0
            || ReadUint32LE(data + 48) == 0)
            PanicError(__FILE__, __LINE__, "Invalid PVR header");
        const std::uint32_t flags = ReadUint32LE(data + 16);
        const std::uint32_t pixelType = flags & PIXEL_TYPE_MASK;
        // Twiddled data are accepted only for the two PVRTC types.
        if ((flags & TWIDDLED_FLAG) && pixelType != PVR_PVRTC2 && pixelType != PVR_PVRTC4)
            PanicError(__FILE__, __LINE__, "PVR uncompressed texture should be untwiddled.\n");
        if (flags & CUBE_MAP_FLAG)
            PanicError(__FILE__, __LINE__, "Cubemaps are not supported.\n");
        if (ReadUint32LE(data + 48) != 1)
            PanicError(__FILE__, __LINE__, "Multi-surface pvr files are not supported.\n");

        // The count excludes the top level.
        const std::int64_t levelCount = (flags & MIP_MAPS_FLAG) ? std::int64_t(ReadUint32LE(data + 12)) + 1 : 1;
        // Width comes from offset 8 and height from offset 4. The level count is computed in 64
        // bits and clamped because the stored word plus one can pass 32 bits: 0xFFFFFFFF gives
        // 0x100000000, which is cut to 0x7FFFFFFF.
        return { HeaderFieldToInt(ReadUint32LE(data + 8)), HeaderFieldToInt(ReadUint32LE(data + 4)),
            HeaderFieldToInt(std::uint32_t(std::min<std::int64_t>(levelCount, 0x7FFFFFFF))),
            FormatOfPixelType(pixelType, ReadUint32LE(data + 40) != 0) };
    }

} // namespace

void ReadPvrImage(const std::uint8_t* data, int size, MemoryTexture& texture)
{
    const PvrHeader header = ReadHeader(data, size);
    AllocateForReading(texture, header.width, header.height, header.format, header.levelCount);
    // Levels are read from just after the header; end is the offset where the copy stopped, and it
    // is compared with size to find trailing bytes.
    const int end = CopyImageLevels(data, size, PVR_HEADER_SIZE, texture, "Invalid PVR header");
    // Whatever follows the levels is the image's run-length hit mask.
    if (end < size)
        texture.SetHitMask(std::make_unique<HitMaskTexture>(header.width, header.height, data + end, size - end));
}

} // namespace Zobrel::Detail
