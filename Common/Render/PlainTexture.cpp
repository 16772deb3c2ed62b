/*
 * Reads an image into a temporary MemoryTexture and hands it to the platform's Upload, which must
 * copy what it needs because the image is freed on return. For files, the upload options come from
 * two boolean attributes of the path, both off by default.
 */
#include "Common/Render/PlainTexture.h"

#include "Common/Render/MemoryTexture.h"
#include "Common/Storage/FileAttributes.h"

namespace Zobrel {

void PlainTexture::LoadFromFile(const std::string& path)
{
    FileAttributes* attributes = FileAttributes::GetInstance();
    int flags = 0;
    if (attributes->GetBool(path, "PixelAccess", false))
        flags |= UPLOAD_PIXEL_ACCESS;
    if (attributes->GetBool(path, "MipMaps", false))
        flags |= UPLOAD_MIPMAPS;
    // Freed at the end of the method, after Upload has returned.
    MemoryTexture image;
    image.LoadFromFile(path);
    Upload(image, flags);
}

void PlainTexture::LoadFromStream(Stream& stream, ImageType type, int flags)
{
    MemoryTexture image;
    image.LoadFromStream(stream, type);
    Upload(image, flags);
}

} // namespace Zobrel
