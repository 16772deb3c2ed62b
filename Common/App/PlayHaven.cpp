/*
 * The instance comes from SubSystemSingleton, and showing a placement does nothing.
 */
#include "Common/App/PlayHaven.h"

#include "Common/Core/SubSystemSingleton.h"

namespace Zobrel {

PlayHaven* PlayHaven::GetInstance() { return SubSystemSingleton<PlayHaven, PlayHaven>::Instance(); }

void PlayHaven::ShowPlacement(const std::string&) {}

} // namespace Zobrel
