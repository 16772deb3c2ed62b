#pragma once

#include "Common/Core/IntVector2.h"

#include <string>

namespace Zobrel {

// The one top-level window the game draws into.
class RenderWindow {
public:
    // The platform's render window; fatal while none exists.
    static RenderWindow* GetInstance();

    virtual ~RenderWindow() = default;

    // The text is UTF-8.
    virtual void SetTitle(const std::string& text) = 0;
    // Full screen, or a window whose drawing area is width x height.
    virtual void SetSize(int width, int height, bool fullscreen) = 0;
    // The cursor from an image file (name without extension); an empty name
    // hides the cursor.
    virtual void SetCursor(const std::string& image, int hotspotX, int hotspotY) = 0;
    virtual IntVector2 GetClientSize() = 0;
    virtual void* GetNativeHandle() = 0;
    // Icon, centre, show.
    virtual void Show() = 0;
    virtual bool IsFullScreen() = 0;
    virtual void Iconize() = 0;
};

} // namespace Zobrel
