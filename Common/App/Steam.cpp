/*
 * Stub store service: the singleton comes from SubSystemSingleton, unlocking and leaderboard calls
 * do nothing, and achievement checks answer false.
 */
#include "Common/App/Steam.h"

#include "Common/Core/SubSystemSingleton.h"

namespace Zobrel {

Steam* Steam::GetInstance() { return SubSystemSingleton<Steam, Steam>::Instance(); }

void Steam::TryUnlockAchievement(const std::string&) {}

bool Steam::CheckAchievement(const std::string&) { return false; }

void Steam::SetLeaderboard(const std::string&, float) {}

} // namespace Zobrel
