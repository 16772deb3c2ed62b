#pragma once

// What the scene graph needs of the services that live above it (the focus
// and cursor managers, the skin scene and the root scene belong to the
// application). The
// application installs them at start and clears each one before it deletes
// the object behind it; until then the scene graph does without.

namespace Zobrel {

class Control;
class Graphic;
class Scene;

// The focus calls a control makes.
class FocusService {
public:
    virtual ~FocusService() = default;

    virtual Control* GetFocus() const = 0;
    // Refuses a control that does not want the focus; null clears it.
    virtual void SetFocus(Control* control) = 0;
    virtual Control* GetHovered(int player) const = 0;
    // Drops every reference to a control that is being destroyed, calling
    // nothing on it.
    virtual void ForgetControl(Control* control) = 0;
    // Whether the frame's events reach the control: it lies in the root
    // scene's tree and nothing on the way up keeps them from it.
    virtual bool HandsInputTo(Control* control) const = 0;
};

// Cursor registration: a graphic's cursor for a device slot is known to the
// cursor search by the key its registration returns.
class CursorService {
public:
    virtual ~CursorService() = default;

    // 0 for a null cursor; the service keeps a copy of the graphic.
    virtual int RegisterCursor(Graphic* cursor) = 0;
    // Key 0: nothing.
    virtual void UnregisterCursor(int key) = 0;
};

namespace SceneServices {

    FocusService* GetFocusService();
    void SetFocusService(FocusService* service);
    CursorService* GetCursorService();
    void SetCursorService(CursorService* service);
    // The scene that holds the skinned controls' templates and the cursors.
    // Both scenes are the slots' in their owner records while installed.
    Scene* GetSkinScene();
    void SetSkinScene(Scene* scene);
    // The application's root scene, which it holds until it ends: no kill
    // deletes it.
    Scene* GetRootScene();
    void SetRootScene(Scene* scene);

} // namespace SceneServices

} // namespace Zobrel
