#pragma once

#include <string>

namespace Zobrel {

// Image file formats, told apart by the file name's extension.
enum ImageType : int {
    IMAGE_TYPE_UNKNOWN = 0,
    IMAGE_TYPE_PNG = 1,
    IMAGE_TYPE_DDS = 2,
    IMAGE_TYPE_PVR = 3,
};

// "png", "dds" or "pvr" in any case; IMAGE_TYPE_UNKNOWN for anything else.
ImageType GetImageType(const std::string& path);

// Looks for name + ".dds", ".pvr" and ".png" in this order among the mounted
// bundles and answers the first that exists in `path`.
bool FindTextureFile(const std::string& name, std::string& path);

} // namespace Zobrel
