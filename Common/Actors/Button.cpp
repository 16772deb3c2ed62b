/*
 * Drives the button through its skin's named states. Focus changes and presses call SetState,
 * which tells the scene and plays the skin state. For a press, it also blocks input for the length
 * of the skin's Press segment. DoFocusedInput sets pressed; Update then waits for the skin to stop
 * playing, reports the click and returns to the resting state. focusJustGained lasts until the end
 * of the next update, so the ignoring behaviour can skip a press that arrives with the focus.
 */
#include "Common/Actors/Button.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Input/FocusManager.h"
#include "Common/Input/InputEvent.h"
#include "Common/Objects/BusyHold.h"
#include "Common/Scene/ClassMetadata.h"
#include "Common/Scene/Marker.h"
#include "Common/Scene/Scene.h"

namespace Zobrel {

namespace {
    // The rate at which GetPressDuration counts marker frames: frames 10 to 30 give 20 * 1000 / 20
    // = 1000 ms.
    constexpr int kFramesPerSecond = 20;
} // namespace

void Button::RegisterProperties()
{
    RegisterAnimatableProperty<Button, std::string>("Text", &Button::GetText, &Button::SetText);
    SetClassMetadata<Button>(MakeClassMetadata({ "'Metadata::StringProperty' { Name 'Text' Localizable true }" }));
}

Button::Button() { SetFocusable(true); }

Button::~Button() = default;

void Button::SetState(int state)
{
    // The scene's news of the change and the skin's scripts may delete the
    // button, which the change goes on using.
    const BusyHold busy(this);
    const std::string name = GetStateName(state);
    if (Scene* scene = GetParentScene())
        scene->OnControlStateChange(this, state, name);
    PlaySkinState(name);
    if (state != STATE_PRESS)
        return;
    // Only a FocusManager accepts an input block; under any other manager, a press blocks nothing.
    if (auto* focus = dynamic_cast<FocusManager*>(GetFocusManager()))
        focus->SetInputBlockTime(GetPressDuration());
}

int Button::GetPressDuration()
{
    const Graphic* skin = GetSkin();
    if (!skin)
        return 0;
    const MarkerCollection& markers = skin->GetMarkers();
    const Marker* press = markers.FindByName("Press");
    if (!press)
        return 0;
    const int next = markers.IndexOf(press) + 1;
    if (next >= markers.GetCount())
        return 0;
    const Marker* end = markers.Get(next);
    // Only a stop or destroy marker directly after Press ends the segment; any other following
    // marker counts as no fixed duration.
    if (end->GetCommand() != MARKER_STOP && end->GetCommand() != MARKER_DESTROY)
        return 0;
    return (end->GetFrame() - press->GetFrame()) * 1000 / kFramesPerSecond;
}

void Button::NotifyClick()
{
    if (Scene* scene = GetParentScene())
        scene->OnButtonClick(this);
}

void Button::Update(int timeDelta)
{
    // The text reaches the skin before the base update runs.
    SetSkinText(text);
    SkinnedControl::Update(timeDelta);
    Graphic* skin = GetSkin();
    if (pressed && skin && !skin->IsPlaying()) {
        // pressed is cleared before the click goes out, so DoFocusedInput accepts presses again
        // from then on.
        pressed = false;
        NotifyClick();
        SetState(GetRestingState());
    }
    // Reset at the end of every update, so the guard against the focusing press covers only input
    // that arrives before this point.
    focusJustGained = false;
}

void Button::DoFocusedInput(const InputEvent& event)
{
    if (!GetSkin() || pressed || (behaviour == BEHAVIOUR_IGNORE_FOCUSING_PRESS && focusJustGained))
        return;
    const bool press = event.IsVirtualButtonDown("OK")
        || (event.IsVirtualButtonDown("BUTTON_A") && IsHovered(event.deviceIndex));
    if (!press)
        return;
    SetState(STATE_PRESS);
    playerIndex = event.deviceIndex;
    pressed = true;
}

void Button::OnFocusGained()
{
    if (!GetSkin())
        return;
    SetState(STATE_FOCUS);
    focusJustGained = true;
}

void Button::OnFocusLost()
{
    if (GetSkin())
        SetState(GetEnabled() ? STATE_NORMAL : STATE_DISABLE);
}

void Button::UpdateSkinState()
{
    if (GetSkin())
        SetState(GetRestingState());
}

} // namespace Zobrel
