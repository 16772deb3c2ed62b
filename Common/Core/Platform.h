#pragma once

namespace Zobrel {

enum Platform {
    PLATFORM_WIN32 = 1,
    PLATFORM_MACOSX = 2,
    PLATFORM_LINUX = 3,
    PLATFORM_XBOX360 = 4,
    PLATFORM_IPHONE = 5,
    PLATFORM_ANDROID = 6,
};

// The platform this build runs on. Engine code treats the desktop platforms
// (1 to 3) alike.
inline int GetCurrentPlatform()
{
    return PLATFORM_LINUX;
}

} // namespace Zobrel
