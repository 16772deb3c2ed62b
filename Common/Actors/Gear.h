#pragma once

#include "Common/Scene/Actor.h"

#include <string>

namespace Zobrel {

// Moves a sibling along a sibling spline: every update it puts the widget at
// the spline point that lies the given fraction of the spline's length along
// it. Animating the fraction moves the widget. Only graphics and points are
// moved.
class Gear : public AnimableClass<Gear, Actor> {
public:
    Gear();
    ~Gear() override;

    static void RegisterProperties();

    void Update(int timeDelta) override;

    std::string GetWidgetName() const { return widgetName; }
    void SetWidgetName(std::string value) { widgetName = std::move(value); }
    std::string GetSplineName() const { return splineName; }
    void SetSplineName(std::string value) { splineName = std::move(value); }
    float GetSplineOffset() const { return splineOffset; }
    void SetSplineOffset(float value) { splineOffset = value; }

private:
    std::string widgetName;
    std::string splineName;
    float splineOffset = 0.0f;
};

template <>
inline constexpr const char* RegisteredClassName<Gear> = "Zobrel::Gear";

} // namespace Zobrel
