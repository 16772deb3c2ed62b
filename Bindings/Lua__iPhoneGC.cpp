/*
 * Forwards the two game-centre callbacks to the bound script value, passing their texts and number
 * as arguments. When the script lacks the method, the callback goes to iPhoneGC's own handling.
 * The iPhoneGC__ functions give scripts that own handling directly.
 */
#include "Bindings/Lua__iPhoneGC.h"

namespace Zobrel {

// Each callback holds the object busy from the look-up of its method on:
// the script may delete it in either.

void Lua__iPhoneGC::AuthenticateResponder(const std::string& playerId, const std::string& playerName)
{
    const BusyHold busy(this);
    ScriptMethodCall call = instance_.PushMethod("AuthenticateResponder");
    if (!call)
        return iPhoneGC::AuthenticateResponder(playerId, playerName);
    call.PushString(playerId);
    call.PushString(playerName);
    call.Call(2);
}

void Lua__iPhoneGC::OnGetGameKitAchievement(const std::string& achievementId, double percentage)
{
    const BusyHold busy(this);
    ScriptMethodCall call = instance_.PushMethod("OnGetGameKitAchievement");
    if (!call)
        return iPhoneGC::OnGetGameKitAchievement(achievementId, percentage);
    call.PushString(achievementId);
    // The percentage reaches the script as a Lua number, unrounded.
    call.PushNumber(percentage);
    call.Call(2);
}

void Lua__iPhoneGC::iPhoneGC__AuthenticateResponder(std::string& playerId, std::string& playerName)
{
    iPhoneGC::AuthenticateResponder(playerId, playerName);
}

void Lua__iPhoneGC::iPhoneGC__OnGetGameKitAchievement(std::string& achievementId, double percentage)
{
    iPhoneGC::OnGetGameKitAchievement(achievementId, percentage);
}

} // namespace Zobrel
