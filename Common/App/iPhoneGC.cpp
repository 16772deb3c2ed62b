/*
 * Empty bodies for the game-centre calls: the two callbacks do nothing, and every score or
 * achievement setter reports failure with false.
 */
#include "Common/App/iPhoneGC.h"

namespace Zobrel {

void iPhoneGC::AuthenticateResponder(const std::string&, const std::string&) {}

void iPhoneGC::OnGetGameKitAchievement(const std::string&, double) {}

bool iPhoneGC::SetGameKitScore(int) { return false; }

bool iPhoneGC::SetGameKitScoreEx(int, const std::string&) { return false; }

bool iPhoneGC::SetGameKitAchievement(const std::string&, double, bool) { return false; }

} // namespace Zobrel
