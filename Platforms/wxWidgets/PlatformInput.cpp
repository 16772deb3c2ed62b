/*
 * Registers this platform's input system behind the input interface.
 */
#include "Platforms/wxWidgets/PlatformInput.h"

#include "Common/Core/InstalledService.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Platforms/wxWidgets/InputSystem.h"

namespace Zobrel::wxWidgets {

void InstallPlatformInput()
{
    // The singleton's Instance function is handed over, not an input system object.
    InstalledService<Zobrel::InputSystem>::Install(
        &SubSystemSingleton<Zobrel::InputSystem, InputSystem>::Instance);
}

} // namespace Zobrel::wxWidgets
