/*
 * Registers this platform's file and profile systems behind the storage interfaces.
 */
#include "Platforms/wxWidgets/PlatformFiles.h"

#include "Common/Core/InstalledService.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "Platforms/wxWidgets/ProfileSystem.h"

namespace Zobrel::wxWidgets {

void InstallPlatformFiles()
{
    // Install gets the address of the singleton's Instance function, not an object it made.
    InstalledService<Zobrel::FileSystem>::Install(
        &SubSystemSingleton<Zobrel::FileSystem, FileSystem>::Instance);
    InstalledService<Zobrel::ProfileSystem>::Install(
        &SubSystemSingleton<Zobrel::ProfileSystem, ProfileSystem>::Instance);
}

} // namespace Zobrel::wxWidgets
