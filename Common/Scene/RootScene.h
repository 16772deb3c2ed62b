#pragma once

#include "Common/Scene/Scene.h"

namespace Zobrel {

// A scene under its own class name, for archives and scripts that ask for
// one; it behaves as any scene.
class RootScene : public RTTIClass<RootScene, Scene> {
};

template <>
inline constexpr const char* RegisteredClassName<RootScene> = "Zobrel::RootScene";

} // namespace Zobrel
