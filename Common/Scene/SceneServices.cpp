#include "Common/Scene/SceneServices.h"

#include "Common/Scene/Scene.h"

namespace Zobrel::SceneServices {

namespace {

    FocusService* focusService = nullptr;
    CursorService* cursorService = nullptr;
    // The application's two scenes are engine slots in their owner records:
    // no collection takes them and no script frees them.
    EngineSlot<Scene> skinScene("the application's skin scene");
    EngineSlot<Scene> rootScene("the application's root scene");

} // namespace

FocusService* GetFocusService() { return focusService; }
void SetFocusService(FocusService* service) { focusService = service; }
CursorService* GetCursorService() { return cursorService; }
void SetCursorService(CursorService* service) { cursorService = service; }
Scene* GetSkinScene() { return skinScene.Get(); }
void SetSkinScene(Scene* scene) { skinScene.Put(scene); }
Scene* GetRootScene() { return rootScene.Get(); }
void SetRootScene(Scene* scene) { rootScene.Put(scene); }

} // namespace Zobrel::SceneServices
