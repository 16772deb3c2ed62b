#pragma once

#include "Common/Render/ImageType.h"
#include "Common/Render/Texture.h"

#include <string>

namespace Zobrel {

class MemoryTexture;
class Stream;

// An image texture loaded from a file; platforms put it on the device.
class PlainTexture : public Texture {
public:
    enum UploadFlags : int {
        UPLOAD_MIPMAPS = 1, // keep the image's mip levels, or build them
        UPLOAD_PIXEL_ACCESS = 2, // keep a CPU copy so that GetPixel answers real pixels
    };

    // Only with UPLOAD_PIXEL_ACCESS.
    bool HasPixelAccess() const override = 0;
    virtual void Upload(const MemoryTexture& source, int flags) = 0;
    // The same for an image that is not needed afterwards: a device may take
    // its level memory instead of copying it, leaving the image without it.
    virtual void UploadTakingLevels(MemoryTexture&& source, int flags) { Upload(source, flags); }

    // Reads the image and uploads it with the "PixelAccess" and "MipMaps"
    // options of its folder's attributes.
    void LoadFromFile(const std::string& path);
    void LoadFromStream(Stream& stream, ImageType type, int flags);
};

} // namespace Zobrel
