// The focus manager rebuilds its control list for every event it hands out,
// so a frame's dispatch costs about one walk of the scene tree per event.
// The reference is that walk alone, collecting the same controls in the same
// order, timed in the same run: the dispatch should stay within 1.5 times it
// per event. Each control also answers WantInput for every event; the second
// control type shows the dispatch without the controls' own walk up their
// parents.

#include "Common/Animation/AnimationClasses.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Input/FocusManager.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Scene/Scene.h"
#include "Common/Scene/SceneClasses.h"
#include "Platforms/wxWidgets/InputSystem.h"
#include "Platforms/wxWidgets/Keyboard.h"
#include "Platforms/wxWidgets/PlatformInput.h"

#include <benchmark/benchmark.h>

#include <wx/event.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace {

using namespace Zobrel;

constexpr int PANEL_COUNT = 40;
constexpr int CONTROLS_PER_PANEL = 49; // 40 panels + 1,960 controls = 2,000
constexpr int EVENTS_PER_FRAME = 20;

// A control that takes input and does nothing with it, like most of a scene.
class IdleControl : public Control {
public:
    IdleControl() { SetCompound(true); }
};

// The same, answering WantInput from its own flag: what the dispatch costs
// apart from the controls' walks up their parents.
class FlatControl : public IdleControl {
public:
    bool WantInput() override { return GetEnabled(); }
};

template <class ControlType = IdleControl> class DispatchScene {
public:
    DispatchScene()
    {
        RegisterObjectClasses();
        RegisterAnimationClasses();
        RegisterSceneClasses();
        wxWidgets::InstallPlatformInput();
        SubSystemSingleton<InputSystem, wxWidgets::InputSystem>::Create();
        root = std::make_unique<Scene>();
        for (int p = 0; p < PANEL_COUNT; ++p) {
            Control* panel = new ControlType();
            for (int c = 0; c < CONTROLS_PER_PANEL; ++c)
                panel->GetActors().Add(new ControlType());
            root->GetActors().Add(panel);
        }
        root->SafeUpdate(0);
        focus.SetRootScene(root.get());
        SceneServices::SetFocusService(&focus);

        // The frame's events stay in the input system until its next update.
        auto& keyboard
            = static_cast<wxWidgets::Keyboard&>(*InputSystem::GetInstance()->GetDevice("KEYBOARD", 0));
        for (int e = 0; e < EVENTS_PER_FRAME; ++e) {
            wxKeyEvent event(e % 2 ? wxEVT_KEY_UP : wxEVT_KEY_DOWN);
            event.m_keyCode = 'A' + e / 2;
            keyboard.OnKeyEvent(event);
        }
        InputSystem::GetInstance()->Update(true);
    }

    ~DispatchScene()
    {
        root.reset();
        SceneServices::SetFocusService(nullptr);
        SubSystemSingleton<InputSystem, wxWidgets::InputSystem>::Destroy();
    }

    std::unique_ptr<Scene> root;
    FocusManager focus;
};

// The bare walk: depth first, children before parents, presented
// non-transparent controls only.
void Walk(Actor* actor, std::vector<Control*>& list)
{
    if (!actor->IsPresented())
        return;
    Control* control = DynamicCast<Control>(actor);
    if (!control || control->GetTransparent())
        return;
    actor->GetActors().ForEachActive([&list](Actor* child) { Walk(child, list); });
    list.push_back(control);
}

template <class ControlType> void BM_DispatchFrameEvents(benchmark::State& state)
{
    DispatchScene<ControlType> scene;
    for (auto _ : state)
        scene.focus.DispatchFrameEvents();
    state.SetItemsProcessed(state.iterations() * EVENTS_PER_FRAME);
    state.counters["events"] = EVENTS_PER_FRAME;
    // The same events each walking the same tree bare.
    state.SetLabel(std::is_same_v<ControlType, IdleControl> ? "vs BM_ReferenceTreeWalks<IdleControl>"
                                                            : "vs BM_ReferenceTreeWalks<FlatControl>");
}
BENCHMARK(BM_DispatchFrameEvents<IdleControl>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DispatchFrameEvents<FlatControl>)->Unit(benchmark::kMicrosecond);

template <class ControlType> void BM_ReferenceTreeWalks(benchmark::State& state)
{
    DispatchScene<ControlType> scene;
    size_t collected = 0;
    for (auto _ : state) {
        for (int e = 0; e < EVENTS_PER_FRAME; ++e) {
            std::vector<Control*> list;
            list.reserve(256);
            scene.root->GetActors().ForEachPresent([&list](Actor* child) { Walk(child, list); });
            collected = list.size();
            benchmark::DoNotOptimize(list.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * EVENTS_PER_FRAME);
    state.counters["controls"] = static_cast<double>(collected);
}
BENCHMARK(BM_ReferenceTreeWalks<IdleControl>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceTreeWalks<FlatControl>)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
