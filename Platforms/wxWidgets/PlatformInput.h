#pragma once

namespace Zobrel::wxWidgets {

// Makes InputSystem::GetInstance answer this platform's input system. The
// program's start-up calls it once, before it creates the input system; the
// input interfaces never link the platform.
void InstallPlatformInput();

} // namespace Zobrel::wxWidgets
