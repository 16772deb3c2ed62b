#pragma once

#include "Common/Core/Vector2.h"
#include "Common/Input/VirtualInputDevice.h"
#include "Common/Scene/SceneServices.h"

#include <array>
#include <vector>

namespace Zobrel {

class Actor;
class Control;
class Scene;
struct InputEvent;

// Decides which control holds the single focus and which control each
// player's cursor hovers, and hands every event of the frame to the controls
// of the root scene.
class FocusManager : public FocusService {
public:
    FocusManager();
    ~FocusManager() override;

    void SetRootScene(Scene* scene) { rootScene = scene; }
    Scene* GetRootScene() const { return rootScene; }

    Control* GetFocus() const override { return focused; }
    void SetFocus(Control* control) override;
    Control* GetHovered(int player) const override;
    void ForgetControl(Control* control) override;
    bool HandsInputTo(Control* control) const override;

    // Dropped, not kept, while input is blocked or there is no root scene.
    void DispatchFrameEvents();
    void DispatchEvent(const InputEvent& event);
    // Counts the input block down and takes the focus from a control that
    // can no longer be reached.
    void Update(int elapsedMilliseconds);

    int GetInputBlockTime() const { return inputBlockTime; }
    void SetInputBlockTime(int milliseconds) { inputBlockTime = milliseconds; }

private:
    using ControlList = std::vector<Control*>;

    void BuildControlList(ControlList& list) const;
    void Navigate(const ControlList& list, const InputEvent& event);
    void Deliver(ControlList& list, const InputEvent& event);

    Scene* rootScene = nullptr;
    std::array<Control*, VirtualInputDevice::PLAYER_COUNT> hovered {};
    Control* focused = nullptr;
    int inputBlockTime = 0;
    // The control a SetFocus call is about to focus, so that a handler
    // deleting it on the way is noticed.
    Control* focusing = nullptr;
    // Lists being dispatched; a destroyed control is cleared from them.
    std::vector<ControlList*> dispatching;
};

} // namespace Zobrel
