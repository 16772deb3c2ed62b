/*
 * Copies the consecutive mip levels stored in an image file into the levels a MemoryTexture has
 * already allocated.
 */
#include "Common/Render/ImageReading.h"

#include "Common/Core/Fatal.h"
#include "Common/Render/MemoryTexture.h"

#include <cstring>

namespace Zobrel::Detail {

int CopyImageLevels(const std::uint8_t* data, int size, int offset, MemoryTexture& texture,
    const char* truncatedText)
{
    // Images without pixels have no level data to fill.
    if (!texture.GetLevelData(0))
        return offset;
    // The total is summed in 64 bits so that large levels cannot overflow it. It is checked before
    // any copy, so a short file never leaves the texture half filled.
    std::int64_t needed = 0;
    for (int level = 0; level < texture.GetLevelCount(); ++level)
        needed += texture.GetLevelSize(level);
    if (needed > std::int64_t(size) - offset)
        PanicError(__FILE__, __LINE__, truncatedText);

    for (int level = 0; level < texture.GetLevelCount(); ++level) {
        const int levelSize = texture.GetLevelSize(level);
        std::memcpy(texture.GetLevelData(level), data + offset, size_t(levelSize));
        offset += levelSize;
    }
    return offset;
}

} // namespace Zobrel::Detail
