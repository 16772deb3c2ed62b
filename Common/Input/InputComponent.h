#pragma once

#include <string>

namespace Zobrel {

// A named part of an input device. Devices tell buttons from axes by their
// dynamic type.
class InputComponent {
public:
    explicit InputComponent(std::string id)
        : id(std::move(id))
    {
    }
    virtual ~InputComponent() = default;

    const std::string id;
};

class InputButton : public InputComponent {
public:
    using InputComponent::InputComponent;

    void SetPressed(bool state)
    {
        prevPressed = pressed;
        pressed = state;
    }

    bool pressed = false;
    bool prevPressed = false;
};

class InputAxis : public InputComponent {
public:
    InputAxis(std::string id, float initialValue, float rangeMin, float rangeMax)
        : InputComponent(std::move(id))
        , value(initialValue)
        , prevValue(initialValue)
        , rangeMin(rangeMin)
        , rangeMax(rangeMax)
    {
    }

    // Devices write raw readings; the offset calibrates them.
    void SetValue(float raw)
    {
        prevValue = value;
        value = offset + raw;
    }
    void SetRange(float min, float max)
    {
        rangeMin = min;
        rangeMax = max;
    }
    float GetDelta() const { return value - prevValue; }

    float value;
    float prevValue;
    float offset = 0.0f;
    float rangeMin;
    float rangeMax;
};

} // namespace Zobrel
