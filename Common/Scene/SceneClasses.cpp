/*
 * Registers the scene graph's classes, including RootScene, in one call.
 */
#include "Common/Scene/SceneClasses.h"

#include "Common/Scene/Marker.h"
#include "Common/Scene/RootScene.h"

namespace Zobrel {

void RegisterSceneClasses()
{
    RegisterClasses<Actor, Marker, Graphic, Control, Scene, RootScene>();
}

} // namespace Zobrel
