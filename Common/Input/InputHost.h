#pragma once

#include "Common/Core/Aabb2.h"
#include "Common/Core/IntVector2.h"

#include <string>

namespace Zobrel {

// What input needs of the application and its window. The application
// installs its implementation at start-up and removes it at shut-down; input
// code never reaches upward for these itself.
class InputHost {
public:
    virtual ~InputHost() = default;

    // The rectangle of game coordinates that the window shows.
    virtual Aabb2 GetWindowVirtualExtent() const = 0;
    // The drawing area of the render window, in pixels.
    virtual IntVector2 GetWindowClientSize() const = 0;
    // The operating system's mouse cursor from an image name and click point;
    // an empty name gives the standard cursor.
    virtual void SetSystemCursor(const std::string& image, int hotspotX, int hotspotY) = 0;

    // Null removes the host. Without one, cursors stay in client pixels and
    // system cursor requests go nowhere.
    static void Install(InputHost* host);
    static InputHost* GetInstalled();
};

} // namespace Zobrel
