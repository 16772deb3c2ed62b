#pragma once

#include <string>

namespace Zobrel {

// Advertising placements of a service this platform does not have.
// Created and destroyed by start-up and shut-down (SubSystemSingleton).
class PlayHaven {
public:
    static PlayHaven* GetInstance();

    void BecomeActive() {}
    bool HasEnabled() { return false; }
    void ShowPlacement(const std::string& placementName);
};

} // namespace Zobrel
