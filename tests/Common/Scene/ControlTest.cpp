/*
 * Tests how controls decide whether they want focus and input, how they query and clear the
 * fixture's focus service, and how scene notifications bubble up through parent scenes. Controls
 * and scenes are built on the heap by small helpers and owned either by a unique_ptr or by the
 * parent they are added to. RecordingScene appends every notification to one static log shared by
 * all instances, so each bubbling test clears it before acting and then compares the whole
 * sequence. The log order shows which scene was told first.
 */
#include "tests/Common/Scene/SceneFixtures.h"

#include "Common/Scene/Scene.h"

#include <memory>

using namespace Zobrel;
using namespace SceneTest;

namespace {

using ControlTest = ServicesTest;

// Builds an unowned heap control marked compound, so children can be added to it as the deletion
// test does. The caller must either wrap it in a unique_ptr or add it to a parent's actor
// collection.
Control* MakeControl(const std::string& name, bool focusable = true)
{
    auto* control = new Control();
    control->SetName(name);
    control->SetCompound(true);
    control->SetFocusable(focusable);
    return control;
}

// Records the notifications it is handed.
class RecordingScene : public RTTIClass<RecordingScene, Scene> {
public:
    void OnButtonClick(Button* button) override
    {
        // The scene logs before calling the base handler, so in the log each scene comes before
        // any scene the notification reaches after it.
        log.push_back(GetName() + " click");
        Scene::OnButtonClick(button);
    }
    void OnControlStateChange(Control* control, int state, const std::string& stateName) override
    {
        log.push_back(GetName() + " state " + stateName);
        Scene::OnControlStateChange(control, state, stateName);
    }
    bool OnEditChanging(Edit* edit, const std::string& newText) override
    {
        log.push_back(GetName() + " changing " + newText);
        // answer is tested first, so a scene with answer false vetoes the change and skips the
        // base call that would ask further up.
        return answer && Scene::OnEditChanging(edit, newText);
    }
    // This log is static and shared by every RecordingScene and every test, so tests clear it
    // before use.
    static std::vector<std::string> log;
    // Setting this false makes this scene refuse edit changes.
    bool answer = true;
};
std::vector<std::string> RecordingScene::log;

// Builds an unowned heap scene whose notifications are recorded under the given name.
RecordingScene* MakeScene(const std::string& name, bool modal = false)
{
    auto* scene = new RecordingScene();
    scene->SetName(name);
    scene->SetModal(modal);
    return scene;
}

TEST_F(ControlTest, DefaultControlWantsInputButNotTheFocus)
{
    Control control;
    control.Update(0);
    // A default control is not focusable, yet it still wants input.
    EXPECT_FALSE(control.WantFocus());
    EXPECT_TRUE(control.WantInput());
    control.SetFocusable(true);
    EXPECT_TRUE(control.WantFocus());
}

// The chain is top control, then a plain compound, then a graphic, then the leaf. Disabling the
// control two levels up reaches the leaf through the non-control actors, taking away both focus
// and input.
TEST_F(ControlTest, DisabledControlAncestorsDisableWhateverLiesBetween)
{
    std::unique_ptr<Control> top(MakeControl("top"));
    Actor* plain = MakeCompound("plain");
    Graphic* graphic = MakeGraphic("graphic", true);
    Control* leaf = MakeControl("leaf");
    top->GetActors().Add(plain);
    plain->GetActors().Add(graphic);
    graphic->GetActors().Add(leaf);
    top->SafeUpdate(0);
    EXPECT_TRUE(leaf->WantFocus());

    top->SetEnabled(false);
    EXPECT_FALSE(leaf->WantFocus());
    EXPECT_FALSE(leaf->WantInput());
    top->SetEnabled(true);
    // A hidden ancestor of any kind keeps the focus away, not the input.
    graphic->SetVisible(false);
    EXPECT_FALSE(leaf->WantFocus());
    EXPECT_TRUE(leaf->WantInput());
}

TEST_F(ControlTest, ChangingStateTakesTheFocusAway)
{
    std::unique_ptr<Control> control(MakeControl("c"));
    control->Update(0);
    control->SetFocus();
    ASSERT_TRUE(control->HasFocus());

    control->SetEnabled(true); // no change keeps the focus
    EXPECT_TRUE(control->HasFocus());
    control->SetVisible(true);
    EXPECT_TRUE(control->HasFocus());
    control->SetTransparent(false); // transparent drops it even unchanged
    EXPECT_FALSE(control->HasFocus());

    // The unary plus turns each capture-less lambda into a plain function pointer, so the
    // initializer list has one element type. Each pass restores enabled, visible and focused
    // before applying its one change.
    for (auto change : { +[](Control& c) { c.SetEnabled(false); }, +[](Control& c) { c.SetVisible(false); },
             +[](Control& c) { c.KillFocus(); } }) {
        control->SetEnabled(true);
        control->SetVisible(true);
        control->SetFocus();
        ASSERT_TRUE(control->HasFocus());
        change(*control);
        EXPECT_FALSE(control->HasFocus());
    }
}

TEST_F(ControlTest, HoverAndFocusAskTheFocusManager)
{
    Control control;
    // The hovered table is indexed by slot, and IsHovered checks only the slot it is given.
    focus.hovered[2] = &control;
    EXPECT_TRUE(control.IsHovered(2));
    EXPECT_FALSE(control.IsHovered(0));
}

TEST_F(ControlTest, DeletedControlsAreForgotten)
{
    Control* control = MakeControl("c");
    control->Update(0);
    control->SetFocus();
    focus.hovered[1] = control;
    // Deleting the control clears both its focus and its hover slot in the manager, so neither
    // holds a dangling pointer.
    delete control;
    EXPECT_EQ(focus.GetFocus(), nullptr);
    EXPECT_EQ(focus.GetHovered(1), nullptr);

    // Also when the control goes with its killed parent.
    std::unique_ptr<Actor> root(MakeCompound("root", { MakeControl("parent") }));
    Control* child = MakeControl("child");
    root->GetActors().Get(0)->GetActors().Add(child);
    root->SafeUpdate(0);
    child->SetFocus();
    // Kill only marks the parent; DeleteKilledActors does the deletion, and the child deleted with
    // it is also dropped from the focus.
    root->GetActors().Get(0)->Kill();
    Actor::DeleteKilledActors();
    EXPECT_EQ(focus.GetFocus(), nullptr);
}

TEST_F(ControlTest, WithoutFocusManagerFocusCallsDoNothing)
{
    // With no focus service, the focus calls run without effect and the queries report no focus or
    // hover.
    SceneServices::SetFocusService(nullptr);
    std::unique_ptr<Control> control(MakeControl("c"));
    control->Update(0);
    control->SetFocus();
    control->KillFocus();
    control->SetEnabled(false);
    EXPECT_FALSE(control->HasFocus());
    EXPECT_FALSE(control->IsHovered(0));
    EXPECT_EQ(Control::GetFocusManager(), nullptr);
}

TEST_F(ControlTest, NotificationsBubbleUpToTheFirstModalScene)
{
    RecordingScene::log.clear();
    std::unique_ptr<RecordingScene> root(MakeScene("root"));
    RecordingScene* modal = MakeScene("modal", true);
    RecordingScene* inner = MakeScene("inner");
    root->GetActors().Add(modal);
    modal->GetActors().Add(MakeCompound("plain", { inner }));
    // A plain actor between two scenes ends the bubbling: only a direct
    // parent scene is told.
    inner->OnButtonClick(nullptr);
    EXPECT_EQ(RecordingScene::log, (std::vector<std::string> { "inner click" }));

    RecordingScene::log.clear();
    // Extracting inner from the plain actor and adding it straight under modal makes modal its
    // direct parent scene. Bubbling then reaches modal and stops there because modal is modal, so
    // root is never logged.
    modal->GetActors().Add(modal->GetActors().Get(0)->GetActors().Extract(0));
    inner->OnButtonClick(nullptr);
    inner->OnControlStateChange(nullptr, 2, "Press");
    EXPECT_EQ(RecordingScene::log,
        (std::vector<std::string> { "inner click", "modal click", "inner state Press", "modal state Press" }));
}

// A scene with no parent accepts the change. While inner is not modal, root is asked and its false
// answer wins, whether or not root is modal. Once inner is modal, the question stops at inner and
// root is not logged for "z".
TEST_F(ControlTest, EditChangingAsksUpToTheFirstModalScene)
{
    RecordingScene::log.clear();
    Scene alone;
    EXPECT_TRUE(alone.OnEditChanging(nullptr, "x"));
    std::unique_ptr<RecordingScene> root(MakeScene("root"));
    RecordingScene* inner = MakeScene("inner");
    root->GetActors().Add(inner);
    root->answer = false;
    EXPECT_FALSE(inner->OnEditChanging(nullptr, "x"));
    root->SetModal(true);
    EXPECT_FALSE(inner->OnEditChanging(nullptr, "y"));
    inner->SetModal(true);
    EXPECT_TRUE(inner->OnEditChanging(nullptr, "z"));
    EXPECT_EQ(RecordingScene::log,
        (std::vector<std::string> { "inner changing x", "root changing x", "inner changing y", "root changing y",
            "inner changing z" }));
}

} // namespace
