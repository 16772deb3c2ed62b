#pragma once

#include "Bindings/ScriptControl.h"
#include "Common/Scene/Scene.h"

namespace Zobrel {

// The scene a script implements: besides the control operations it may take
// the skinned controls' click, slide and edit notifications; without them a
// notification goes on to the parent scene as from any scene.
class Lua__Scene : public ScriptControl<Scene> {
public:
    void OnButtonClick(Button* button) override;
    void OnSliderChange(Slider* slider) override;
    void OnEditChange(Edit* edit) override;

    void Scene__Update(int timeDelta) { Scene::Update(timeDelta); }
    void Scene__DoFocusedInput(const InputEvent& event) { Scene::DoFocusedInput(event); }
    void Scene__DoModalInput(const InputEvent& event) { Scene::DoModalInput(event); }
    void Scene__DoOtherInput(const InputEvent& event) { Scene::DoOtherInput(event); }
    bool Scene__WantInput() { return Scene::WantInput(); }
    bool Scene__WantFocus() { return Scene::WantFocus(); }
    void Scene__OnButtonClick(Button* button) { Scene::OnButtonClick(button); }
    void Scene__OnSliderChange(Slider* slider) { Scene::OnSliderChange(slider); }
    void Scene__OnEditChange(Edit* edit) { Scene::OnEditChange(edit); }

private:
    // True when the script took the notification about `control`.
    bool ScriptTakesNotification(const char* name, Object* control);
};

} // namespace Zobrel
