#pragma once

namespace Zobrel::wxWidgets {

// Makes FileSystem::GetInstance and ProfileSystem::GetInstance answer this
// platform's file and profile systems. The program's start-up calls it once,
// before it creates them; the storage interfaces never link the platform.
void InstallPlatformFiles();

} // namespace Zobrel::wxWidgets
