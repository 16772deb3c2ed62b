/*
 * Tests the focus manager with logging controls under the fixture's root scene. It covers
 * NEXT/PREVIOUS cycling and the default pick, modal cut-offs, dispatch order, which controls input
 * reaches, pointer hover and focus, input blocking, loss of unreachable focus, and controls that
 * delete themselves or their parents from inside a handler. Each test builds controls, calls
 * Present, then sends virtual events or real mouse and keyboard input through the desktop input
 * system. It checks the focused name, the hover, or the log, whose entries have the form
 * "name:kind" with the kinds gained, lost, focused, modal and other.
 */
#include "tests/Common/Input/SceneInputFixture.h"

#include <gmock/gmock.h>

namespace {

using namespace InputTesting;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;

using FocusManagerTest = SceneInputTest;

TEST_F(FocusManagerTest, NextAndPreviousCycleFromTheDefaultFocus)
{
    struct Case {
        bool defaultOnB;
        std::vector<std::string> steps; // "N" next, "P" previous
        // In the first case the opening NEXT lands on the default B, then C, then wraps to A and
        // back to B. PREVIOUS then goes to A and wraps to C. Without a default, NEXT starts at A
        // and PREVIOUS starts at C.
        std::vector<std::string> focusAfterEach;
    } cases[] = {
        { true, { "N", "N", "N", "N", "P", "P" }, { "B", "C", "A", "B", "A", "C" } },
        { false, { "N", "P" }, { "A", "C" } },
    };
    for (const Case& c : cases) {
        // Each case rebuilds the three controls and clears the focus, so no earlier focus history
        // changes the pick.
        root->GetActors().Clear();
        focus.SetFocus(nullptr);
        AddControl(root, "A");
        AddControl(root, "B")->SetDefaultFocus(c.defaultOnB);
        AddControl(root, "C");
        Present();
        std::vector<std::string> seen;
        for (const std::string& step : c.steps) {
            Send(INPUT_BUTTON_DOWN, step == "N" ? "NEXT" : "PREVIOUS");
            seen.push_back(FocusName());
        }
        EXPECT_EQ(seen, c.focusAfterEach) << "default focus on B: " << c.defaultOnB;
    }
}

TEST_F(FocusManagerTest, FocusedLastWinsTheDefaultPick)
{
    LoggingControl* a = AddControl(root, "A");
    a->SetDefaultFocus(true);
    LoggingControl* b = AddControl(root, "B");
    LoggingControl* c = AddControl(root, "C");
    Present();
    // Two focus changes after A's outweigh its default mark.
    for (Control* control : std::initializer_list<Control*> { a, c, b, nullptr })
        focus.SetFocus(control);
    // A repeat navigates like a press. With nothing focused, the pick is B, the control focused
    // last before the null.
    Send(INPUT_BUTTON_REPEAT, "NEXT");
    EXPECT_EQ(FocusName(), "B");
}

TEST_F(FocusManagerTest, ModalControlCutsNavigationAndModalInput)
{
    AddControl(root, "A");
    LoggingControl* b = AddControl(root, "B");
    AddControl(root, "M")->SetModal(true);
    AddControl(root, "C");
    Present();
    focus.SetFocus(b);
    // From B, NEXT stops at the modal M.
    Send(INPUT_BUTTON_DOWN, "NEXT");
    EXPECT_EQ(FocusName(), "M");
    log.clear();
    // From M, NEXT wraps to A and skips C, which lies after the modal.
    Send(INPUT_BUTTON_DOWN, "NEXT");
    EXPECT_EQ(FocusName(), "A");
    // The old focus loses before the new one gains, and the new focus gets the event as focused
    // input first. After that each control in order gets modal and other, except C after M, which
    // gets only other.
    EXPECT_THAT(log, ElementsAre("M:lost", "A:gained", "A:focused", "A:modal", "A:other", "B:modal", "B:other",
                                 "M:modal", "M:other", "C:other"));
}

TEST_F(FocusManagerTest, ChildrenComeBeforeTheirParentAndNonControlsHideTheirControls)
{
    LoggingControl* panel = AddControl(root, "Panel");
    AddControl(panel, "Inner");
    Graphic* plain = SceneTest::MakeGraphic("Plain", true);
    root->GetActors().Add(plain);
    AddControl(plain, "Hidden");
    Present();
    Send(INPUT_BUTTON_DOWN, "CANCEL");
    // Inner is logged before Panel. Hidden, under a Graphic that is not a control, gets nothing.
    EXPECT_THAT(log, ElementsAre("Inner:modal", "Inner:other", "Panel:modal", "Panel:other"));
}

// Exactly the controls an event is handed to: what hides a subtree from the
// dispatch hides it from the question too.
TEST_F(FocusManagerTest, HandsInputToTheControlsTheDispatchReaches)
{
    LoggingControl* panel = AddControl(root, "Panel");
    LoggingControl* inner = AddControl(panel, "Inner");
    LoggingControl* ignored = AddControl(panel, "Ignored");
    panel->GetActors().SetIgnoredByName("Ignored", true);
    Graphic* plain = SceneTest::MakeGraphic("Plain", true);
    root->GetActors().Add(plain);
    LoggingControl* hidden = AddControl(plain, "Hidden");
    Present();
    Send(INPUT_BUTTON_DOWN, "CANCEL");
    EXPECT_THAT(log, ElementsAre("Inner:modal", "Inner:other", "Panel:modal", "Panel:other"));
    // HandsInputTo agrees with the dispatch log above. A child ignored by name and a control under
    // a non-control both answer false.
    for (LoggingControl* control : { panel, inner })
        EXPECT_TRUE(focus.HandsInputTo(control)) << control->GetName();
    for (LoggingControl* control : { ignored, hidden })
        EXPECT_FALSE(focus.HandsInputTo(control)) << control->GetName();

    // A transparent parent cuts its children off, and so does being taken out of the tree.
    panel->SetTransparent(true);
    EXPECT_FALSE(focus.HandsInputTo(inner));
    panel->SetTransparent(false);
    root->GetActors().Extract(panel);
    EXPECT_FALSE(focus.HandsInputTo(inner));
    // Extract gave up root's ownership, so the test deletes the panel itself.
    delete panel;
}

TEST_F(FocusManagerTest, PointerFocusesAndHoversWhatItIsOver)
{
    LoggingControl* a = AddControl(root, "A", 0, 0);
    AddControl(root, "B", 200, 0);
    Present();
    // The point (250, 50) lies over B, which AddControl placed at x = 200; A sits at x = 0.
    GetMouse().SetPosition(250, 50);
    Input().Update(true);
    focus.DispatchFrameEvents();
    EXPECT_EQ(FocusName(), "B");
    EXPECT_EQ(focus.GetHovered(0)->GetName(), "B");

    // Off every control: the focus goes too.
    log.clear();
    // At (500, 500) the pointer is over no control, which clears the focus and logs B:lost.
    GetMouse().SetPosition(500, 500);
    Input().Update(true);
    focus.DispatchFrameEvents();
    EXPECT_EQ(FocusName(), "none");
    EXPECT_THAT(log, Contains("B:lost"));

    // A press on empty space keeps the focus and clears the hover.
    focus.SetFocus(a);
    // The press happens at (500, 500), over no control.
    Click(wxEVT_LEFT_DOWN);
    Input().Update(true);
    focus.DispatchFrameEvents();
    EXPECT_EQ(FocusName(), "A");
    EXPECT_EQ(focus.GetHovered(0), nullptr);

    // A click focuses first and then hands the click to the control.
    log.clear();
    // Moving to (10, 10) puts the pointer over A before the click.
    GetMouse().SetPosition(10, 10);
    Input().Update(true);
    Click(wxEVT_LEFT_DOWN);
    Input().Update(true);
    focus.DispatchFrameEvents();
    EXPECT_EQ(FocusName(), "A");
    EXPECT_EQ(focus.GetHovered(0), a);
}

// Scripts may ask about any slot; only the four players' can be hovered.
TEST_F(FocusManagerTest, HoverQuestionsOutsideThePlayerSlotsAnswerFalse)
{
    LoggingControl* a = AddControl(root, "A");
    Present();
    GetMouse().SetPosition(10, 10);
    Input().Update(true);
    focus.DispatchFrameEvents();
    ASSERT_TRUE(a->IsHovered(0));
    // Slots outside 0..3 answer false.
    for (int slot : { -1, 4, 1000 })
        EXPECT_FALSE(a->IsHovered(slot)) << slot;
}

TEST_F(FocusManagerTest, InputBlockDropsWholeFrames)
{
    LoggingControl* a = AddControl(root, "A");
    Present();
    focus.SetFocus(a);
    // While A has the focus, a SPACE press starts a 150 ms input block.
    a->onFocusedInput = [this](const InputEvent& event) {
        if (event.IsButtonDown("KEYBOARD", "SPACE"))
            focus.SetInputBlockTime(150);
    };
    Key(wxEVT_KEY_DOWN, ' ');
    Key(wxEVT_KEY_UP, ' ');
    // Down and up both fall in this frame, and A receives both after the block starts.
    Input().Update(true);
    log.clear();
    focus.DispatchFrameEvents();
    // The rest of the frame still arrives.
    EXPECT_EQ(std::count(log.begin(), log.end(), "A:focused"), 2);

    std::vector<bool> dispatched;
    // Each frame advances 20 ms. After frame k, 20(k+1) ms have passed: frames 0..6 (20..140 ms)
    // are dropped, and frame 7 (160 ms) passes 150 and is dispatched.
    for (int frame = 0; frame < 8; ++frame) {
        focus.Update(20);
        Key(wxEVT_KEY_DOWN, 'Q');
        Input().Update(true);
        log.clear();
        focus.DispatchFrameEvents();
        dispatched.push_back(!log.empty());
    }
    EXPECT_THAT(dispatched, ElementsAre(false, false, false, false, false, false, false, true));
}

TEST_F(FocusManagerTest, UnreachableFocusIsLostAtTheNextUpdate)
{
    Scene* dialog = new Scene();
    dialog->SetName("Dialog");
    root->GetActors().Add(dialog);
    LoggingControl* ok = AddControl(dialog, "Ok");
    Present();
    focus.SetFocus(ok);
    // The dialog becomes transparent, but the focus stays on Ok until Update checks it.
    dialog->SetTransparent(true);
    EXPECT_EQ(FocusName(), "Ok");
    log.clear();
    Send(INPUT_BUTTON_DOWN, "CANCEL");
    // Until the next update only the focused-input path still reaches it.
    EXPECT_THAT(log, ElementsAre("Ok:focused"));
    log.clear();
    // The update finds Ok unreachable and drops the focus, and Ok logs lost.
    focus.Update(20);
    EXPECT_EQ(FocusName(), "none");
    EXPECT_THAT(log, ElementsAre("Ok:lost"));
}

TEST_F(FocusManagerTest, AnyPlayerMovesTheOneFocus)
{
    AddControl(root, "A");
    Present();
    // The event comes from player 3's virtual device, yet it moves the one shared focus.
    focus.DispatchEvent(Virtual(INPUT_BUTTON_DOWN, "NEXT", 3));
    EXPECT_EQ(FocusName(), "A");
}

TEST_F(FocusManagerTest, RefusedFocusKeepsTheCurrentOne)
{
    LoggingControl* a = AddControl(root, "A");
    LoggingControl* b = AddControl(root, "B");
    // B refuses focus, so SetFocus(b) below leaves A focused.
    b->SetFocusable(false);
    Present();
    focus.SetFocus(a);
    focus.SetFocus(b);
    EXPECT_EQ(FocusName(), "A");
}

TEST_F(FocusManagerTest, ControlDeletedByAHandlerReceivesNothingMore)
{
    Scene* dialog = new Scene();
    dialog->SetName("Dialog");
    root->GetActors().Add(dialog);
    LoggingControl* close = AddControl(dialog, "Close");
    LoggingControl* after = AddControl(root, "After");
    Present();
    focus.SetFocus(close);
    // The close button deletes its own dialog as the click arrives.
    close->onFocusedInput = [this, dialog](const InputEvent&) {
        // This extract-and-delete frees Close together with its dialog while the manager is still
        // inside Close's handler.
        delete root->GetActors().Extract(dialog);
    };
    log.clear();
    Send(INPUT_BUTTON_DOWN, "OK");
    // Close gets nothing after its focused input, while After still receives modal and other, and
    // the focus is cleared.
    EXPECT_THAT(log, ElementsAre("Close:focused", "After:modal", "After:other"));
    EXPECT_EQ(FocusName(), "none");
    (void)after;
}

TEST_F(FocusManagerTest, NothingIsDispatchedWithoutRootScene)
{
    AddControl(root, "A");
    Present();
    // With no root scene, neither DispatchFrameEvents nor Update reaches any control.
    focus.SetRootScene(nullptr);
    Key(wxEVT_KEY_DOWN, 'Q');
    Input().Update(true);
    focus.DispatchFrameEvents();
    focus.Update(20);
    EXPECT_THAT(log, ElementsAre());
}

// A control that deletes itself while the manager asks whether it wants the
// focus or input (through a script, as DeleteWhenIdle) is done with: every
// way the manager asks leaves it out, and the focus and hover without it.
TEST_F(FocusManagerTest, AControlDeletingItselfWhenAskedIsLeftOut)
{
    enum class Way { SET_FOCUS, NEXT, POINTER, UPDATE, FOCUSED_INPUT };
    for (const Way way : { Way::SET_FOCUS, Way::NEXT, Way::POINTER, Way::UPDATE, Way::FOCUSED_INPUT }) {
        SCOPED_TRACE(static_cast<int>(way));
        root->GetActors().Clear();
        focus.SetFocus(nullptr);
        AddControl(root, "A", 0, 0);
        LoggingControl* doomed = AddControl(root, "Doomed", 200, 0);
        Present();
        // Doomed is focused before its hook is set, so this SetFocus does not fire the hook.
        if (way == Way::UPDATE || way == Way::FOCUSED_INPUT)
            focus.SetFocus(doomed);
        bool armed = true;
        // The armed flag lets the deletion happen once, even if the manager asks more than once.
        auto deleteItself = [&armed, doomed] {
            if (std::exchange(armed, false))
                DeleteWhenIdle(doomed);
        };
        (way == Way::FOCUSED_INPUT ? doomed->onWantInput : doomed->onWantFocus) = deleteItself;
        switch (way) {
        case Way::SET_FOCUS:
            focus.SetFocus(doomed);
            break;
        case Way::NEXT:
            Send(INPUT_BUTTON_DOWN, "NEXT");
            break;
        case Way::POINTER:
            // (250, 50) lies over Doomed at x = 200.
            GetMouse().SetPosition(250, 50);
            Input().Update(true);
            focus.DispatchFrameEvents();
            break;
        case Way::UPDATE:
            focus.Update(20);
            break;
        case Way::FOCUSED_INPUT:
            Send(INPUT_BUTTON_DOWN, "OK");
            break;
        }
        // The hook ran, the focus is not on Doomed, root holds only A, and no player hovers
        // anything.
        EXPECT_FALSE(armed);
        EXPECT_NE(FocusName(), "Doomed");
        EXPECT_EQ(root->GetActors().GetCount(), 1);
        for (int player = 0; player < VirtualInputDevice::PLAYER_COUNT; ++player)
            EXPECT_EQ(focus.GetHovered(player), nullptr);
    }
}

} // namespace
