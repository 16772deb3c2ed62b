#pragma once

#include "Common/Actors/SkinnedControl.h"

#include <string>

namespace Zobrel {

// The skinned push button: pressed by "OK", or by "BUTTON_A" of a player
// whose cursor is over it; it blocks input while its "Press" animation plays
// and reports the click to its scene once the skin has stopped.
class Button : public AnimableClass<Button, SkinnedControl> {
public:
    // Behaviour that ignores the press which also brought the focus.
    static constexpr int BEHAVIOUR_IGNORE_FOCUSING_PRESS = 1;

    Button();
    ~Button() override;

    static void RegisterProperties();

    void Update(int timeDelta) override;
    void DoFocusedInput(const InputEvent& event) override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void UpdateSkinState() override;
    virtual void NotifyClick();
    virtual void SetState(int state);

    std::string GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }
    int GetBehaviour() const { return behaviour; }
    void SetBehaviour(int value) { behaviour = value; }
    int GetPlayerIndex() const { return playerIndex; }

private:
    // How long the skin's "Press" runs before a stop marker ends it, in ms;
    // 0 when nothing stops it.
    int GetPressDuration();

    std::string text;
    int playerIndex = -1;
    int behaviour = 0;
    bool pressed = false;
    bool focusJustGained = false;
};

template <>
inline constexpr const char* RegisteredClassName<Button> = "Zobrel::Button";

} // namespace Zobrel
