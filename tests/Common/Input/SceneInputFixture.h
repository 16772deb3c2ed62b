#pragma once

#include "Common/Input/FocusManager.h"
#include "Common/Objects/BusyHold.h"
#include "Common/Scene/Scene.h"
#include "tests/Common/Input/DesktopInputFixture.h"
#include "tests/Common/Scene/SceneFixtures.h"

#include <functional>
#include <string>
#include <vector>

namespace InputTesting {

// A control that logs what it is handed, as "name:what", into a shared log,
// and runs an optional action on its focused input.
class LoggingControl : public Control {
public:
    LoggingControl(std::string controlName, std::vector<std::string>* log)
        : log(log)
    {
        SetName(std::move(controlName));
        SetCompound(true);
        SetFocusable(true);
    }

    void DoFocusedInput(const InputEvent& event) override
    {
        Note("focused");
        if (onFocusedInput)
            onFocusedInput(event);
    }
    void DoModalInput(const InputEvent& event) override
    {
        Note("modal");
        if (onModalInput)
            onModalInput(event);
    }
    void DoOtherInput(const InputEvent&) override { Note("other"); }
    // As a script control does, the control holds itself busy while its
    // handler runs, so a handler may delete it.
    bool WantFocus() override
    {
        const BusyHold busy(this);
        if (onWantFocus)
            onWantFocus();
        return Control::WantFocus();
    }
    bool WantInput() override
    {
        const BusyHold busy(this);
        if (onWantInput)
            onWantInput();
        return Control::WantInput();
    }
    void OnFocusGained() override { Note("gained"); }
    void OnFocusLost() override { Note("lost"); }

    std::function<void(const InputEvent&)> onFocusedInput;
    std::function<void(const InputEvent&)> onModalInput;
    std::function<void()> onWantFocus;
    std::function<void()> onWantInput;

private:
    void Note(const char* what)
    {
        if (log)
            log->push_back(GetName() + ":" + what);
    }

    std::vector<std::string>* log;
};

// The desktop input system, a root scene with the focus manager installed,
// and helpers to place controls and send player 0's virtual events.
class SceneInputTest : public DesktopInputTest {
protected:
    void SetUp() override
    {
        SceneTest::RegisterClassesForTests();
        DesktopInputTest::SetUp();
        root = new Scene();
        focus.SetRootScene(root);
        SceneServices::SetFocusService(&focus);
    }
    void TearDown() override
    {
        delete root;
        SceneServices::SetFocusService(nullptr);
        Actor::DeleteKilledActors();
        EXPECT_EQ(Actor::GetLiveActorCount(), 0) << "a test leaks actors";
        DesktopInputTest::TearDown();
    }

    // A 100 x 100 control at (x, y) appended to the parent.
    LoggingControl* AddControl(Actor* parent, const std::string& name, float x = 0, float y = 0)
    {
        auto* control = new LoggingControl(name, &log);
        control->SetPosition({ x, y });
        parent->GetActors().Add(control);
        return control;
    }

    // Graphics count as shown from their first update on.
    void Present() { root->SafeUpdate(0); }

    static InputEvent Virtual(int type, const std::string& component, int player = 0)
    {
        return InputEvent(type, "VIRTUAL", player, component);
    }

    void Send(int type, const std::string& component)
    {
        focus.DispatchEvent(Virtual(type, component));
    }

    std::string FocusName() const { return focus.GetFocus() ? focus.GetFocus()->GetName() : "none"; }

    Scene* root = nullptr;
    FocusManager focus;
    std::vector<std::string> log;
};

} // namespace InputTesting
