#pragma once

#include "Common/Scene/Graphic.h"

#include <string>

namespace Zobrel {

// A skin template in the skin scene: the skinned controls clone the visual
// whose actor name they ask for.
class Visual : public RTTIClass<Visual, Graphic> {
public:
    Visual();
    ~Visual() override;

    static void RegisterProperties();

    // Which control class the visual is drawn for; tools read it, the
    // lookup goes by actor name.
    std::string GetControlClass() const { return controlClass; }
    void SetControlClass(std::string value) { controlClass = std::move(value); }

private:
    std::string controlClass;
};

template <>
inline constexpr const char* RegisteredClassName<Visual> = "Zobrel::Visual";

} // namespace Zobrel
