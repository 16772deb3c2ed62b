#include "Bindings/Lua__iPhoneGC.h"

namespace Zobrel {

void Lua__iPhoneGC::AuthenticateResponder(const std::string& playerId, const std::string& playerName)
{
    if (!instance_.PushMethod("AuthenticateResponder"))
        return iPhoneGC::AuthenticateResponder(playerId, playerName);
    instance_.PushString(playerId);
    instance_.PushString(playerName);
    instance_.Call(2);
}

void Lua__iPhoneGC::OnGetGameKitAchievement(const std::string& achievementId, double percentage)
{
    if (!instance_.PushMethod("OnGetGameKitAchievement"))
        return iPhoneGC::OnGetGameKitAchievement(achievementId, percentage);
    instance_.PushString(achievementId);
    instance_.PushNumber(percentage);
    instance_.Call(2);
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
