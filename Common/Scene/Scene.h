#pragma once

#include "Common/Scene/Control.h"

#include <string>

namespace Zobrel {

class Button;
class ManagedTexture;
class Edit;
class Slider;

// The control that groups actors and controls. It always holds children,
// can draw them into one of the four shared render-target textures instead
// of the screen, and receives the skinned controls' notifications, passing
// each on to its parent scene unless it is modal.
class Scene : public RTTIClass<Scene, Control> {
public:
    Scene();
    ~Scene() override;

    static void RegisterProperties();

    void LoadResources() override;
    void UnloadResources() override;
    void RenderInContext(const RenderContext& context) override;
    Texture* GetTexture() override;

    // Notifications, in the order of the engine's virtual table.
    virtual void OnButtonClick(Button* button);
    virtual void OnSliderChange(Slider* slider);
    virtual void OnEditChange(Edit* edit);
    virtual void OnControlStateChange(Control* control, int state, const std::string& stateName);
    // Whether the edit field may take the new text.
    virtual bool OnEditChanging(Edit* edit, const std::string& newText);

    RenderTargetNumber GetRenderTarget() const { return renderTarget; }
    // Lets go of the held target texture; the next LoadResources takes the
    // new one.
    void SetRenderTarget(RenderTargetNumber value);

private:
    // The parent scene that notifications go on to, or null.
    Scene* GetForwardingTarget() const;
    std::string GetVisualName() const { return std::string(); }
    void SetVisualName(std::string) {}
    bool GetSuppressSkin() const { return false; }
    void SetSuppressSkin(bool) {}
    void RenderIntoTarget(Texture& target);
    void ReleaseRenderTargetTexture();

    RenderTargetNumber renderTarget = RENDER_TARGET_NONE;
    ManagedTexture* renderTargetTexture = nullptr; // one reference held
};

template <>
inline constexpr const char* RegisteredClassName<Scene> = "Zobrel::Scene";

} // namespace Zobrel
