#include "Common/Scene/SceneServices.h"

namespace Zobrel::SceneServices {

namespace {

    FocusService* focusService = nullptr;
    CursorService* cursorService = nullptr;
    Scene* skinScene = nullptr;
    Scene* rootScene = nullptr;

} // namespace

FocusService* GetFocusService() { return focusService; }
void SetFocusService(FocusService* service) { focusService = service; }
CursorService* GetCursorService() { return cursorService; }
void SetCursorService(CursorService* service) { cursorService = service; }
Scene* GetSkinScene() { return skinScene; }
void SetSkinScene(Scene* scene) { skinScene = scene; }
Scene* GetRootScene() { return rootScene; }
void SetRootScene(Scene* scene) { rootScene = scene; }

} // namespace Zobrel::SceneServices
