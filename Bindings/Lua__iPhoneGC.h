#pragma once

#include "Bindings/ToluaBase.h"
#include "Common/App/iPhoneGC.h"
#include "Common/Objects/BusyHold.h"

namespace Zobrel {

// The game-centre answers a script implements. Nothing on this platform
// calls them; scripts may.
class Lua__iPhoneGC : public iPhoneGC {
public:
    void tolua__set_instance(lua_State* L, int index) { instance_.SetInstance(L, index); }

    void AuthenticateResponder(const std::string& playerId, const std::string& playerName) override;
    void OnGetGameKitAchievement(const std::string& achievementId, double percentage) override;

    // Do nothing; the texts go back to the script unchanged.
    void iPhoneGC__AuthenticateResponder(std::string& playerId, std::string& playerName);
    void iPhoneGC__OnGetGameKitAchievement(std::string& achievementId, double percentage);

    // Scripts make and delete these (Common/Objects/BusyHold.h).
    BusyMark& GetBusyMark() const { return busyMark_; }

private:
    ToluaBase instance_;
    mutable BusyMark busyMark_;
};

} // namespace Zobrel
