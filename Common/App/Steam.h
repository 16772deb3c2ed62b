#pragma once

#include <string>

namespace Zobrel {

// Achievements and leaderboards of a store service this platform does not
// have: it is never initialised, unlocks nothing and has no achievement.
// Created and destroyed by start-up and shut-down (SubSystemSingleton).
class Steam {
public:
    static Steam* GetInstance();

    virtual ~Steam() = default;
    virtual bool IsInitialized() { return false; }

    void TryUnlockAchievement(const std::string& achievementId);
    bool CheckAchievement(const std::string& achievementId);
    void SetLeaderboard(const std::string& leaderboardName, float value);
};

} // namespace Zobrel
