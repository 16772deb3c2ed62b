/*
 * Tells image formats apart by file extension and searches the mounted bundles for a texture under
 * each supported extension.
 */
#include "Common/Render/ImageType.h"

#include "Common/Core/Paths.h"
#include "Common/Core/Strings.h"
#include "Common/Storage/BundleSystem.h"

namespace Zobrel {

ImageType GetImageType(const std::string& path)
{
    // Only the lower-cased extension counts, so "Icon.PNG" is a PNG; the file's bytes are never
    // looked at.
    const std::string extension = LowerCase(ExtractFileExtension(path));
    if (extension == "png")
        return IMAGE_TYPE_PNG;
    if (extension == "dds")
        return IMAGE_TYPE_DDS;
    if (extension == "pvr")
        return IMAGE_TYPE_PVR;
    return IMAGE_TYPE_UNKNOWN;
}

// `path` stays untouched when no candidate exists.
bool FindTextureFile(const std::string& name, std::string& path)
{
    // Compressed formats first: they load faster and take less memory.
    for (const char* extension : { ".dds", ".pvr", ".png" }) {
        std::string candidate = name + extension;
        if (BundleSystem::GetInstance()->PathExists(candidate, FIND_FILE)) {
            path = std::move(candidate);
            return true;
        }
    }
    return false;
}

} // namespace Zobrel
