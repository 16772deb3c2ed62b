#pragma once

#include "Common/Scene/Control.h"

#include <string>

namespace Zobrel {

class Scene;
class TextPresenter;
class Visual;

// The base of the controls that draw nothing themselves but show a skin:
// their own children, or a private clone of the skin scene's visual of
// their visual name (their class name by default). States are shown by
// playing the skin's markers of their names.
class SkinnedControl : public RTTIClass<SkinnedControl, Control> {
public:
    // The states the controls show, by the marker names of their skins.
    enum State : int {
        STATE_NORMAL = 0,
        STATE_FOCUS = 1,
        STATE_PRESS = 2,
        STATE_DISABLE = 3,
    };
    // The marker name of a state; empty for any other number.
    static std::string GetStateName(int state);

    SkinnedControl();
    ~SkinnedControl() override;

    static void RegisterProperties();

    void Update(int timeDelta) override;
    void LoadResources() override;
    void UnloadResources() override;
    bool HitTestInContext(const RenderContext& context, const Vector2& point) override;
    void RenderInContext(const RenderContext& context) override;
    Vector2 GetDefaultSize() override;
    void SetEnabled(bool value) override;
    // Shows the state that focus and the enabled flag select.
    virtual void UpdateSkinState() {}
    // UpdateSkinState with the control held.
    void ShowRestingState();

    Visual* FindSkinVisual() const;
    // Made on first use; null without a skin scene visual and children, or
    // while the skin is suppressed.
    Graphic* GetSkin();
    // These make the skin when there is none yet, so the first update that
    // makes it also shows the control's text.
    TextPresenter* FindTextPresenter();
    void SetSkinText(const std::string& text);
    std::string GetSkinText();

    std::string GetVisualName() const { return visualName; }
    // Drops a cloned skin; the next use clones the newly named visual.
    void SetVisualName(std::string name);
    bool GetSuppressSkin() const { return suppressSkin; }
    void SetSuppressSkin(bool value) { suppressSkin = value; }

protected:
    // The direct parent when it is a scene: controls report only to it.
    Scene* GetParentScene() const;
    // Focus, normal or disable, as focus and the enabled flag select.
    int GetRestingState() const;
    // A skin other than the control itself, when there is one.
    Graphic* GetSeparateSkin();
    // Plays the skin's timeline from the marker, when there is a skin.
    void PlaySkinState(const std::string& marker);

private:
    void DeleteClonedSkin();

    bool suppressSkin = false;
    std::string visualName;
    // The control itself, its copy of the skin visual, or null.
    Graphic* skin = nullptr;
    EngineOwned<Graphic> skinCopy { nullptr, "a control's copy of its skin" };
};

template <>
inline constexpr const char* RegisteredClassName<SkinnedControl> = "Zobrel::SkinnedControl";

} // namespace Zobrel
