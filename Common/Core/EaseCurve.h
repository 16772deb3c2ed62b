#pragma once

#include "Common/Core/EaseParameters.h"
#include "Common/Core/Vector2.h"

namespace Zobrel {

// Easing settings with the two control points derived from them. The points
// are kept for the settings' sake; Evaluate leaves time linear.
class EaseCurve {
public:
    EaseCurve() { Set(EaseParameters()); }
    EaseCurve(const EaseParameters& parameters) { Set(parameters); }

    EaseCurve& operator=(const EaseParameters& parameters)
    {
        Set(parameters);
        return *this;
    }

    const EaseParameters& GetParameters() const { return parameters_; }
    const Vector2& GetControl1() const { return control1_; }
    const Vector2& GetControl2() const { return control2_; }

    float Evaluate(float t) const { return t; }

private:
    void Set(const EaseParameters& parameters)
    {
        parameters_ = parameters;
        const float length = parameters.scale * 3.0f;
        control1_.SetPolar(length, (1.0f - parameters.t0) * 0.7853982f);
        control2_.SetPolar(length, (1.0f - parameters.t1) * 0.7853982f);
    }

    EaseParameters parameters_;
    Vector2 control1_;
    Vector2 control2_;
};

} // namespace Zobrel
