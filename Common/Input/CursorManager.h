#pragma once

#include "Common/Input/VirtualInputDevice.h"
#include "Common/Objects/ObjectOwner.h"
#include "Common/Scene/SceneServices.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace Zobrel {

class Graphic;

// Keeps private copies of the cursor graphics that graphics name, and each
// frame shows, moves, animates and retires the cursor actors of the four
// players. Player 0's cursor can also set the system mouse cursor.
//
// A cursor whose timeline destroys it is deleted here at once, which takes
// it off the kill list: the frame's deletion of killed actors never frees a
// cursor the manager still holds.
//
// The copies are not in a scene, so no walk holds them: the manager holds a
// copy busy while its code runs, since that code (a script object in the
// cursor) may change or clear the cursors. A copy dropped meanwhile goes
// when the manager is done with it.
class CursorManager : public CursorService {
public:
    using CursorCopy = EngineOwned<Graphic>;

    CursorManager();
    ~CursorManager() override;

    int RegisterCursor(Graphic* cursor) override;
    void UnregisterCursor(int key) override;
    Graphic* FindRegisteredCursor(int key) const;

    // Fades the player's current cursor out and starts the one of the key.
    void SetHoveredCursor(int player, int key);
    int GetHoveredCursor(int player) const { return hoveredKey[CheckPlayer(player)]; }
    bool GetSystemCursorsEnabled() const { return systemCursorsEnabled; }
    void SetSystemCursorsEnabled(bool enabled);

    void Update(int elapsedMilliseconds);
    void Render();
    void LoadResources();
    void UnloadResources();
    void Clear();

    // Cursor actors alive for the player, oldest first.
    const std::vector<CursorCopy>& GetActiveCursors(int player) const
    {
        return activeCursors[CheckPlayer(player)];
    }

private:
    // The player index, fatal outside 0..3.
    static int CheckPlayer(int player);
    void ApplySystemCursor(Graphic& cursor);
    // Runs the action on each active cursor of the player, oldest first,
    // each held busy. The action may change the cursors: the walk goes on
    // by index, and stops for the player when the cursor it ran is gone.
    // The action says whether the cursor stays; one that does not is
    // dropped.
    template <class Action>
    void ForEachActiveCursor(int player, Action&& action);

    bool systemCursorsEnabled = true;
    std::array<std::vector<CursorCopy>, VirtualInputDevice::PLAYER_COUNT> activeCursors;
    std::vector<std::pair<int, CursorCopy>> registeredCursors;
    int nextKey = 1;
    std::array<int, VirtualInputDevice::PLAYER_COUNT> hoveredKey {};
};

} // namespace Zobrel
