/*
 * Turns a texture file into a wxImage by copying each A8R8G8B8 pixel into separate RGB and alpha
 * buffers, walking rows by the texture's pitch. `Make` wraps this into a cursor, with its click
 * point set as image options. It falls back to a blank cursor for an empty name and to the arrow
 * when loading fails.
 */
#include "Platforms/wxWidgets/CursorImage.h"

#include "Common/Render/ImageType.h"
#include "Common/Render/MemoryTexture.h"

#include <cstdlib>
#include <cstring>

namespace Zobrel::wxWidgets {

bool CursorImage::Load(const std::string& name, wxImage& image)
{
    std::string path;
    if (!FindTextureFile(name, path))
        return false;
    MemoryTexture texture;
    texture.LoadFromFile(path);
    if (texture.GetFormat() != TEXTURE_FORMAT_A8R8G8B8)
        return false;

    const int width = texture.GetWidth();
    const int height = texture.GetHeight();
    // The product is taken in `size_t` so that large sides do not overflow `int`.
    const size_t pixelCount = size_t(width) * size_t(height);
    // wxImage takes both buffers over and frees them with free().
    auto* rgb = static_cast<unsigned char*>(std::malloc(pixelCount * 3 + 1));
    auto* alpha = static_cast<unsigned char*>(std::malloc(pixelCount + 1));
    const std::uint8_t* level = texture.GetLevelData(0);
    for (int y = 0; y < height; ++y) {
        // Rows advance by the pitch, which may be wider than four bytes per pixel.
        const std::uint8_t* row = level + size_t(y) * size_t(texture.GetPitch());
        for (int x = 0; x < width; ++x) {
            // Memory order blue, green, red, alpha.
            const std::uint8_t* pixel = row + x * 4;
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            // For example, memory bytes B=10, G=20, R=30, A=255 become RGB 30, 20, 10 and alpha
            // 255.
            rgb[index * 3 + 0] = pixel[2];
            rgb[index * 3 + 1] = pixel[1];
            rgb[index * 3 + 2] = pixel[0];
            alpha[index] = pixel[3];
        }
    }
    image = wxImage(width, height, rgb, alpha);
    return true;
}

wxCursor CursorImage::Make(const std::string& name, int hotspotX, int hotspotY)
{
    if (name.empty())
        return wxCursor(wxCURSOR_BLANK);
    wxImage image;
    if (!Load(name, image))
        return wxCursor(wxCURSOR_ARROW);
    // The click point travels as image options, which the cursor constructor reads.
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, hotspotX);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, hotspotY);
    return wxCursor(image);
}

} // namespace Zobrel::wxWidgets
