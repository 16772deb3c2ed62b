#pragma once

#include <string>

#include <wx/cursor.h>
#include <wx/image.h>

namespace Zobrel::wxWidgets {

// Window cursors made from the game's image files.
class CursorImage {
public:
    // The image `name` (without extension, found as a texture file) when it
    // holds 32-bit A8R8G8B8 pixels; false for a missing file or any other
    // pixel format.
    static bool Load(const std::string& name, wxImage& image);

    // The cursor for the render window: hidden for an empty name, the image
    // with its click point, or the standard arrow when the image cannot be
    // used.
    static wxCursor Make(const std::string& name, int hotspotX, int hotspotY);
};

} // namespace Zobrel::wxWidgets
