#pragma once

#include "Common/Actors/SkinnedControl.h"
#include "Common/Input/VirtualButtonHold.h"

namespace Zobrel {

// The skinned value control: stepped by "INCREASE" and "DECREASE", dragged
// along the skin's rail, and shown by putting the skin's time between the
// low and high markers of its state. Every change is reported to its scene.
class Slider : public AnimableClass<Slider, SkinnedControl> {
public:
    Slider();
    ~Slider() override;

    static void RegisterProperties();

    void Update(int timeDelta) override;
    void DoFocusedInput(const InputEvent& event) override;
    void DoOtherInput(const InputEvent& event) override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void UpdateSkinState() override;
    // A disabled slider, or one moved, drops its drag.
    void SetEnabled(bool value) override;
    void OnParentChanged() override;
    virtual void NotifyValueChanged();

    float Clamp(float x) const;
    Actor* FindThumb();
    // Sets the value from a cursor position on the skin's rail.
    void SetValueFromRail(float x, float y);

    float GetRangeMin() const { return rangeMin; }
    void SetRangeMin(float v) { rangeMin = v; }
    float GetRangeMax() const { return rangeMax; }
    void SetRangeMax(float v) { rangeMax = v; }
    float GetValue() const { return value; }
    // Not clamped; reported even when unchanged.
    void SetValue(float v);
    float GetStep() const { return step; }
    void SetStep(float v) { step = v; }

private:
    void PlayThumb(const char* state);
    // Whether the button that started the drag is still held and still
    // reaches the slider: a release it never gets must end the drag.
    bool IsDragHeld();
    // Shows what a release of the button shows.
    void EndDrag();
    // Puts the skin's time between the markers of the shown state.
    void ShowValue();

    float rangeMin = 0.0f;
    float rangeMax = 100.0f;
    float value = 0.0f;
    float step = 1.0f;
    bool dragging = false;
    bool hasFocus = false;
    int dragDevice = -1;
    // The press that started the drag, so that another binding of
    // BUTTON_A neither ends it nor keeps it going.
    VirtualButtonHold dragHold;
};

template <>
inline constexpr const char* RegisteredClassName<Slider> = "Zobrel::Slider";

} // namespace Zobrel
