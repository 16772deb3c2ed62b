/*
 * Reads a DDS image into a MemoryTexture. The header gives the size, level count and format, the
 * texture is allocated for these, and the levels are copied from the data after the header. Only
 * DXT1, DXT3, DXT5 and 32- or 16-bit RGB formats are accepted; any other format, or a bad header,
 * is fatal.
 */
#include "Common/Core/Fatal.h"
#include "Common/Render/ImageReading.h"
#include "Common/Render/MemoryTexture.h"

#include <cstring>

namespace Zobrel::Detail {

namespace {

    // The 4-byte magic plus the 124-byte header, so pixel data starts at byte 128.
    constexpr int DDS_DATA_OFFSET = 128;
    constexpr std::uint32_t DDS_HEADER_SIZE = 124;
    constexpr std::uint32_t FOUR_CC_FLAG = 0x4;
    constexpr std::uint32_t RGB_FLAG = 0x40;

    struct DdsHeader {
        int width;
        int height;
        int levelCount;
        TextureFormat format;
    };

    TextureFormat FormatOfFourCC(const std::uint8_t* fourCC)
    {
        if (std::memcmp(fourCC, "DXT1", 4) == 0)
            return TEXTURE_FORMAT_DXT1;
        if (std::memcmp(fourCC, "DXT3", 4) == 0)
            return TEXTURE_FORMAT_DXT3;
        if (std::memcmp(fourCC, "DXT5", 4) == 0)
            return TEXTURE_FORMAT_DXT5;
        PanicError(__FILE__, __LINE__, "Unsupported DXT format");
    }

    TextureFormat FormatOfPixelFormat(const std::uint8_t* data)
    {
        const std::uint32_t flags = ReadUint32LE(data + 80);
        // A four-character code takes precedence over the RGB flag.
        if (flags & FOUR_CC_FLAG)
            return FormatOfFourCC(data + 84);
        if (!(flags & RGB_FLAG))
            PanicError(__FILE__, __LINE__, "Unsupported DDS pixel format");
        // The channel masks are not consulted: 16 bits always mean 4:4:4:4.
        switch (ReadUint32LE(data + 88)) {
        case 32:
            return TEXTURE_FORMAT_A8R8G8B8;
        case 16:
            return TEXTURE_FORMAT_A4R4G4B4;
        }
        PanicError(__FILE__, __LINE__, "Unsupported DDS pixel format");
    }

    DdsHeader ReadHeader(const std::uint8_t* data, int size)
    {
        // The size test comes first, so no header field is read from data shorter than the header.
        if (size < DDS_DATA_OFFSET || std::memcmp(data, "DDS ", 4) != 0 || ReadUint32LE(data + 4) != DDS_HEADER_SIZE)
            PanicError(__FILE__, __LINE__, "Invalid DDS header");
        const std::uint32_t mipMapCount = ReadUint32LE(data + 28);
        // Height precedes width in the header; a mip count of 0 or 1 gives one level.
        return { HeaderFieldToInt(ReadUint32LE(data + 16)), HeaderFieldToInt(ReadUint32LE(data + 12)),
            mipMapCount > 1 ? HeaderFieldToInt(mipMapCount) : 1, FormatOfPixelFormat(data) };
    }

} // namespace

void ReadDdsImage(const std::uint8_t* data, int size, MemoryTexture& texture)
{
    const DdsHeader header = ReadHeader(data, size);
    AllocateForReading(texture, header.width, header.height, header.format, header.levelCount);
    CopyImageLevels(data, size, DDS_DATA_OFFSET, texture, "Invalid DDS header");
}

} // namespace Zobrel::Detail
