#include "Common/Scene/SceneServices.h"

#include "Common/Scene/Scene.h"

namespace Zobrel::SceneServices {

namespace {

    FocusService* focusService = nullptr;
    CursorService* cursorService = nullptr;
    Scene* skinScene = nullptr;
    Scene* rootScene = nullptr;

    // The application's two scenes are engine slots in their owner records:
    // no collection takes them and no script frees them.
    std::string DescribeSlot(const void* slot)
    {
        return slot == &rootScene ? "the application's root scene" : "the application's skin scene";
    }

    void ReleaseSlot(void* slot, void*) { *static_cast<Scene**>(slot) = nullptr; }

    const OwnerType SCENE_SLOT { OwnerKind::ENGINE_SLOT, &DescribeSlot, &ReleaseSlot };

    void PutInSlot(Scene*& slot, Scene* scene)
    {
        if (slot && slot->GetOwnerRecord().IsHeldBy(&slot))
            slot->GetOwnerRecord().Clear();
        slot = nullptr;
        if (scene)
            scene->GetOwnerRecord().Take(SCENE_SLOT, &slot, scene, "The scene");
        slot = scene;
    }

} // namespace

FocusService* GetFocusService() { return focusService; }
void SetFocusService(FocusService* service) { focusService = service; }
CursorService* GetCursorService() { return cursorService; }
void SetCursorService(CursorService* service) { cursorService = service; }
Scene* GetSkinScene() { return skinScene; }
void SetSkinScene(Scene* scene) { PutInSlot(skinScene, scene); }
Scene* GetRootScene() { return rootScene; }
void SetRootScene(Scene* scene) { PutInSlot(rootScene, scene); }

} // namespace Zobrel::SceneServices
