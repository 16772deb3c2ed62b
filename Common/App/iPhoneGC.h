#pragma once

#include <string>

namespace Zobrel {

// The game-centre service of phones. Nothing is available here: every query
// answers false or 0, and the two callbacks, through which a real service
// would answer and which scripts may override, are never called.
class iPhoneGC {
public:
    virtual ~iPhoneGC() = default;
    virtual void AuthenticateResponder(const std::string& playerId, const std::string& playerName);
    virtual void OnGetGameKitAchievement(const std::string& achievementId, double percentage);

    bool IsGameKitAPIAvailable() { return false; }
    int AuthenticateLocalPlayer() { return 0; }
    bool SetGameKitScore(int score);
    bool SetGameKitScoreEx(int score, const std::string& category);
    bool SetGameKitAchievement(const std::string& achievementId, double percentage, bool showBanner);
    bool OpenGameKitLeaderboard() { return false; }
    bool OpenGameKitAchievements() { return false; }
    void LoadGameKitAchievements() {}
};

} // namespace Zobrel
