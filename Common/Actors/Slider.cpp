/*
 * Keeps a float value in a range that changes in three ways. INCREASE and DECREASE step it with
 * clamping. Dragging with BUTTON_A follows the cursor along the skin's "Rail" spline. SetValue
 * sets it without clamping. Every change goes through NotifyValueChanged to the parent scene. Each
 * Update ends a drag whose button no longer reaches the slider, follows the cursor while dragging,
 * and then shows the value by setting the skin's time between its state's Low and High markers.
 * The skin child "SliderThumb" plays the state names separately.
 */
#include "Common/Actors/Slider.h"

#include "Common/Actors/Spline.h"
#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Input/InputEvent.h"
#include "Common/Input/VirtualInputDevice.h"
#include "Common/Objects/BusyHold.h"
#include "Common/Scene/ClassMetadata.h"
#include "Common/Scene/Marker.h"
#include "Common/Scene/Scene.h"
#include "Common/Scene/SceneServices.h"

namespace Zobrel {

namespace {
    // Marker frames become milliseconds at 20 frames a second, which is 50 ms per frame.
    constexpr int kMillisecondsPerFrame = 1000 / 20;
} // namespace

void Slider::RegisterProperties()
{
    RegisterAnimatableProperty<Slider, float>("RangeMin", &Slider::GetRangeMin, &Slider::SetRangeMin);
    RegisterAnimatableProperty<Slider, float>("RangeMax", &Slider::GetRangeMax, &Slider::SetRangeMax);
    RegisterAnimatableProperty<Slider, float>("Value", &Slider::GetValue, &Slider::SetValue);
    RegisterAnimatableProperty<Slider, float>("Step", &Slider::GetStep, &Slider::SetStep);
    SetClassMetadata<Slider>(MakeClassMetadata({
        "'Metadata::FloatProperty' { Name 'RangeMin' }",
        "'Metadata::FloatProperty' { Name 'RangeMax' }",
        "'Metadata::FloatProperty' { Name 'Value' }",
        "'Metadata::FloatProperty' { Name 'Step' }",
    }));
}

Slider::Slider() { SetFocusable(true); }

Slider::~Slider() = default;

void Slider::SetValue(float v)
{
    value = v;
    NotifyValueChanged();
}

void Slider::NotifyValueChanged()
{
    if (Scene* scene = GetParentScene())
        scene->OnSliderChange(this);
}

float Slider::Clamp(float x) const
{
    // With a range of 0 to 100, 120 becomes 100 and -5 becomes 0.
    if (x < rangeMin)
        return rangeMin;
    return x > rangeMax ? rangeMax : x;
}

Actor* Slider::FindThumb()
{
    Graphic* skin = GetSkin();
    return skin ? skin->GetActors().FindByName("SliderThumb") : nullptr;
}

void Slider::PlayThumb(const char* state)
{
    Actor* thumb = FindThumb();
    if (!thumb)
        return;
    // The thumb's code may drop a copied skin, and the thumb with it.
    const BusyHold busy(thumb);
    thumb->PlayAnimation(state);
}

void Slider::SetValueFromRail(float x, float y)
{
    Graphic* skin = GetSkin();
    Spline* rail = skin ? DynamicCast<Spline>(skin->GetActors().FindByName("Rail")) : nullptr;
    if (!rail)
        return;
    const float length = rail->CalcLength();
    // This also rejects a NaN length; a rail with fewer than two points has length 0.
    if (!(length > 0.0f))
        return;
    // A cloned skin has no parent, so the rail's full transform ends at the
    // skin and the slider's own places it. When the slider's children are
    // the skin, the rail's full transform already passes through the
    // slider and its ancestors.
    Matrix32 railToScreen = rail->CalcFullTransformMatrix();
    if (skin != this)
        railToScreen = railToScreen.Multiply(CalcFullTransformMatrix());
    // The cursor is brought into the rail's own space and turned into a chord-length offset along
    // it.
    const float offset = rail->CalcOffset(railToScreen.CalcInversed().TransformVector(Vector2(x, y)));
    // An empty or reversed range leaves the value alone and sends no report.
    if (rangeMin < rangeMax) {
        // With a range of 0 to 100, a length of 200 and an offset of 50, the value becomes 25; it
        // is not clamped, because CalcOffset stays within 0 to length.
        value = (rangeMax - rangeMin) * (offset / length) + rangeMin;
        NotifyValueChanged();
    }
}

void Slider::DoFocusedInput(const InputEvent& event)
{
    if (!GetSkin())
        return;
    // A drag starts only from a BUTTON_A press over the slider, and the value jumps to the cursor
    // at once.
    if (!dragging && event.IsVirtualButtonDown("BUTTON_A") && IsHovered(event.deviceIndex)) {
        // With focus the thumb already shows Focus; without it, the thumb shows Focus for the
        // length of the drag.
        if (!hasFocus)
            PlayThumb("Focus");
        dragging = true;
        dragDevice = event.deviceIndex;
        dragHold = VirtualButtonHold(event);
        const Vector2 cursor = VirtualInputDevice::Get(dragDevice)->GetCursorPos();
        SetValueFromRail(cursor.x, cursor.y);
    }
    // Steps are clamped, and each one is reported even when clamping leaves the value unchanged.
    if (event.IsVirtualButtonDownOrRepeat("INCREASE")) {
        value = Clamp(value + step);
        NotifyValueChanged();
    } else if (event.IsVirtualButtonDownOrRepeat("DECREASE")) {
        value = Clamp(value - step);
        NotifyValueChanged();
    }
}

void Slider::DoOtherInput(const InputEvent& event)
{
    if (GetSkin() && dragHold.IsReleasedBy(event))
        EndDrag();
}

void Slider::EndDrag()
{
    if (!dragging)
        return;
    dragging = false;
    dragHold = VirtualButtonHold();
    // A focused slider keeps its thumb at Focus; otherwise the thumb returns to the resting state.
    if (!hasFocus)
        PlayThumb(GetStateName(GetRestingState()).c_str());
}

bool Slider::IsDragHeld()
{
    if (!dragHold.IsHeld())
        return false;
    FocusService* focus = GetFocusManager();
    // A button that is still held but no longer routed to the slider counts as released, so Update
    // ends the drag.
    return focus && focus->HandsInputTo(this) && WantInput();
}

void Slider::SetEnabled(bool value)
{
    // The drag ends while the slider is still enabled; the base then shows the disabled state
    // through UpdateSkinState, which plays the thumb again.
    if (!value)
        EndDrag();
    SkinnedControl::SetEnabled(value);
}

void Slider::OnParentChanged()
{
    SkinnedControl::OnParentChanged();
    EndDrag();
}

void Slider::OnFocusGained()
{
    hasFocus = true;
    if (!dragging && GetSkin())
        PlayThumb("Focus");
}

void Slider::OnFocusLost()
{
    // hasFocus is cleared only after the thumb changes, and a drag leaves the thumb at Focus until
    // EndDrag.
    if (!dragging && GetSkin())
        PlayThumb("Normal");
    hasFocus = false;
}

void Slider::UpdateSkinState()
{
    if (!GetSkin())
        return;
    const std::string state = GetStateName(GetRestingState());
    PlaySkinState(state);
    PlayThumb(state.c_str());
}

void Slider::Update(int timeDelta)
{
    SkinnedControl::Update(timeDelta);
    // A lost release ends the drag before the cursor would be read again.
    if (dragging && !IsDragHeld())
        EndDrag();
    if (dragging) {
        const Vector2 cursor = VirtualInputDevice::Get(dragDevice)->GetCursorPos();
        SetValueFromRail(cursor.x, cursor.y);
    }
    if (GetSkin())
        ShowValue();
    if (Actor* thumb = FindThumb()) {
        const BusyHold busy(thumb);
        thumb->Update(timeDelta);
    }
}

void Slider::ShowValue()
{
    Graphic* skin = GetSkin();
    skin->SetSize(GetSize());
    const std::string state = GetStateName(GetRestingState());
    // For the focus state, these are "FocusLow" and "FocusHigh"; without both of them the skin's
    // time is left alone.
    const Marker* low = skin->GetMarkers().FindByName(state + "Low");
    const Marker* high = skin->GetMarkers().FindByName(state + "High");
    if (!low || !high || !(rangeMin < rangeMax))
        return;
    const int lowMs = low->GetFrame() * kMillisecondsPerFrame;
    const int highMs = high->GetFrame() * kMillisecondsPerFrame;
    // For a range of 0 to 100, a value of 25, Low at frame 10 (500 ms) and High at frame 30 (1500
    // ms), t is 750. The value is clamped only for display.
    const float t = (Clamp(value) - rangeMin) / (rangeMax - rangeMin) * float(highMs - lowMs) + float(lowMs);
    skin->SetCurrentTime(int(t));
    if (skin != this)
        skin->Update(0);
}

} // namespace Zobrel
