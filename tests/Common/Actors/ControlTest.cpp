/*
 * Tests buttons, edits and sliders against a skin scene written to disk in SetUp, and against a
 * RecordingScene that logs each notification as a string. SetUp loads the skin scene, installs it
 * and a FocusManager as scene services, and roots focus at a new RecordingScene. Add names each
 * control after the scene's child count, attaches it and runs one zero-length update so that its
 * skin copy exists. The tests then drive controls through focus, input events and updates, and
 * compare the scene's event log, text, values and skin times. TearDown undoes the services in
 * reverse order.
 */
#include "tests/Common/Actors/ActorFixtures.h"

#include "Common/Actors/Button.h"
#include "Common/Actors/Edit.h"
#include "Common/Actors/Slider.h"
#include "Common/Actors/Spline.h"
#include "Common/Actors/SplinePoint.h"
#include "Common/Actors/TextPresenter.h"
#include "Common/Actors/Visual.h"
#include "Common/Input/FocusManager.h"
#include "Common/Input/InputEvent.h"
#include "Common/Scene/Scene.h"
#include "Common/Scene/SceneFiles.h"
#include "Common/Scene/SceneServices.h"

#include <functional>
#include <memory>
#include <utility>

using namespace Zobrel;
using namespace ActorsTest;

namespace {

// A button skin: "Normal", "Focus" and "Disable" stop at once; "Press" runs
// from frame 10 to a stop at frame 16.
const char* kSkinScene = R"("Zobrel::Scene" {
	Name "Skin"
	Actors [
		"Zobrel::Visual" {
			Name "Zobrel::Button"
			Size [ 100.00000 40.00000 ]
			Actors [
				"Zobrel::TextPresenter" {
					Name "Caption"
				}
			]
			Markers [
				"Zobrel::Marker" {
					Name "Normal"
					Command 1
				}
				"Zobrel::Marker" {
					Name "Focus"
					Frame 2
					Command 1
				}
				"Zobrel::Marker" {
					Name "Press"
					Frame 10
				}
				"Zobrel::Marker" {
					Name "PressEnd"
					Frame 16
					Command 1
				}
				"Zobrel::Marker" {
					Name "Disable"
					Frame 20
					Command 1
				}
			]
		}
		"Zobrel::Visual" {
			Name "Zobrel::Edit"
			Actors [
				"Zobrel::TextPresenter" {
					Name "Field"
				}
			]
		}
		"Zobrel::Visual" {
			Name "Zobrel::Slider"
			Actors [
				"Zobrel::Graphic" {
					Name "SliderThumb"
				}
			]
			Markers [
				"Zobrel::Marker" {
					Name "FocusLow"
				}
				"Zobrel::Marker" {
					Name "FocusHigh"
					Frame 20
				}
				"Zobrel::Marker" {
					Name "NormalLow"
					Frame 30
				}
				"Zobrel::Marker" {
					Name "NormalHigh"
					Frame 40
				}
			]
		}
		"Zobrel::Visual" {
			Name "RailSlider"
			Actors [
				"Zobrel::Spline" {
					Name "Rail"
					Position [ 0.00000 10.00000 ]
					Actors [
						"Zobrel::SplinePoint" {
							Straight true
						}
						"Zobrel::SplinePoint" {
							Position [ 100.00000 0.00000 ]
						}
					]
				}
			]
		}
		"Zobrel::Graphic" {
			Name "NotAVisual"
		}
	]
}
)";

// A scene that records what its controls tell it.
class RecordingScene : public Scene {
public:
    // The fixture names controls c0, c1 and so on, so a click on the first control added logs
    // "click c0".
    void OnButtonClick(Button* button) override { events.push_back("click " + button->GetName()); }
    // The value is logged truncated to an int, so 10.0 appears as "slide 10".
    void OnSliderChange(Slider* slider) override { events.push_back("slide " + std::to_string(int(slider->GetValue()))); }
    void OnEditChange(Edit* edit) override { events.push_back("change " + edit->GetText()); }
    void OnControlStateChange(Control*, int state, const std::string& name) override
    {
        events.push_back("state " + std::to_string(state) + " " + name);
    }
    // This is called before a typed character is taken. The proposed text is logged and is refused
    // whenever it contains '!', which is how the typing tests observe a veto.
    bool OnEditChanging(Edit*, const std::string& proposed) override
    {
        events.push_back("changing " + proposed);
        return proposed.find('!') == std::string::npos;
    }

    // Holds the notifications in the order they arrived; tests clear it before the step they
    // check.
    std::vector<std::string> events;
};

class ControlTest : public ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        dir.WriteFile("skin.scene", kSkinScene);
        // CreateSceneFromFile returns an Actor; the cast relies on the file's root being a
        // "Zobrel::Scene", which it is in kSkinScene.
        skin.reset(static_cast<Scene*>(CreateSceneFromFile("skin.scene")));
        // The skin must be installed before any control is added, because Add's first update is
        // what copies the skin.
        SceneServices::SetSkinScene(skin.get());
        SceneServices::SetFocusService(&focus);
        scene = new RecordingScene();
        scene->SetSize(Vector2(800.0f, 600.0f));
        focus.SetRootScene(scene);
    }
    void TearDown() override
    {
        // Focus is cleared before the scene is deleted, so the focus manager holds no pointer to a
        // destroyed control.
        focus.SetFocus(nullptr);
        delete scene;
        SceneServices::SetFocusService(nullptr);
        // The services are cleared before the skin scene is freed, so nothing can reach it after
        // it is gone.
        SceneServices::SetSkinScene(nullptr);
        skin.reset();
        ActorTest::TearDown();
    }
    template <class T>
    T* Add(T* control, Actor* parent = nullptr)
    {
        // The name is taken from the scene's child count before the add, so the first control is
        // "c0". The count comes from the scene even when another parent is given.
        control->SetName("c" + std::to_string(scene->GetActors().GetCount()));
        (parent ? parent : scene)->GetActors().Add(control);
        // A zero-length update makes the skin copy and fills its text, so the control is ready
        // when Add returns.
        scene->Update(0);
        return control;
    }
    static InputEvent Virtual(const char* component)
    {
        // Returns a button-down from the virtual device for components such as "OK", "INCREASE" or
        // "DECREASE".
        return InputEvent(INPUT_BUTTON_DOWN, "VIRTUAL", 0, component);
    }
    static InputEvent Typed(char16_t character)
    {
        // Character events carry no component. The character is set separately, one UTF-16 unit
        // per event.
        InputEvent event(INPUT_CHARACTER, "KEYBOARD", 0, "");
        event.SetCharacter(character);
        return event;
    }

    std::unique_ptr<Scene> skin;
    FocusManager focus;
    RecordingScene* scene = nullptr;
};

TEST_F(ControlTest, SkinsAreClonedPerControlFromVisualsOnly)
{
    Button* first = Add(new Button());
    Button* second = Add(new Button());
    ASSERT_NE(first->GetSkin(), nullptr);
    // Each control gets a copy of its own, and that copy sits outside any tree.
    EXPECT_NE(first->GetSkin(), second->GetSkin());
    EXPECT_EQ(first->GetSkin()->GetParent(), nullptr);
    // The default size comes from the visual's Size [ 100 40 ].
    EXPECT_EQ(first->GetDefaultSize().x, 100.0f);

    // "NotAVisual" is a Graphic, not a Visual, so no skin is made from it.
    first->SetVisualName("NotAVisual");
    EXPECT_EQ(first->GetSkin(), nullptr);
    first->SetVisualName("Zobrel::Edit");
    ASSERT_NE(first->GetSkin(), nullptr);
    ASSERT_NE(first->FindTextPresenter(), nullptr);
    EXPECT_EQ(first->FindTextPresenter()->GetName(), "Field");

    // Children of its own are the skin.
    Button* own = new Button();
    own->GetActors().Add(new TextPresenter());
    Add(own);
    // When a control has children of its own, the control itself serves as the skin.
    EXPECT_EQ(own->GetSkin(), own);

    // With no skin scene installed, a new button has no skin at all.
    SceneServices::SetSkinScene(nullptr);
    EXPECT_EQ(Add(new Button())->GetSkin(), nullptr);
}

// An actor of a control's skin that points the control at another visual
// as it updates, as a script of the skin may.
class SkinSwitcher : public RTTIClass<SkinSwitcher, Actor> {
public:
    // Reports its own destruction through the test's flag, which shows when the copied skin
    // holding it has been freed.
    ~SkinSwitcher() override
    {
        if (gone)
            *gone = true;
    }
    void Update(int timeDelta) override
    {
        Actor::Update(timeDelta);
        // std::exchange clears the pointer before switching, so the switch happens on the first
        // update only, even if this actor is updated again.
        if (SkinnedControl* switching = std::exchange(control, nullptr))
            switching->SetVisualName("Zobrel::Edit");
    }

    SkinnedControl* control = nullptr;
    bool* gone = nullptr;
};

// The copied skin that a control updates, or plays a state of, lives until
// the control is done with it, whatever happens to it meanwhile, and goes
// then.
TEST_F(ControlTest, ASkinSwitchedFromInsideItselfLivesUntilTheControlIsDone)
{
    Button* button = Add(new Button());
    // These are the two paths that run inside the skin: updating the button, and toggling enabled,
    // which plays a state of the skin.
    const std::function<void()> runs[] = {
        [&] { button->Update(10); },
        [&] { button->SetEnabled(!button->GetEnabled()); },
    };
    for (const auto& run : runs) {
        // Undoes the previous run's switch to "Zobrel::Edit", so that this run's switch is a real
        // change.
        button->SetVisualName("");
        bool gone = false;
        auto* switcher = new SkinSwitcher();
        switcher->control = button;
        switcher->gone = &gone;
        // The switcher lives in the button's copied skin, so its update runs while that skin is
        // itself being updated.
        button->GetSkin()->GetActors().Add(switcher);
        run();
        EXPECT_EQ(button->GetVisualName(), "Zobrel::Edit");
        EXPECT_TRUE(gone);
    }
}

// A skin holding a control that shows the same skin would copy itself
// without end: the skin scene is damaged.
using ControlDeathTest = ControlTest;
TEST_F(ControlDeathTest, ASkinHoldingAControlThatShowsItIsFatal)
{
    // Damages the shared skin scene in place: the button visual now holds a button whose own copy
    // would again hold a button.
    auto* visual = DynamicCast<Visual>(skin->GetActors().FindByName("Zobrel::Button"));
    ASSERT_NE(visual, nullptr);
    visual->GetActors().Add(new Button());
    // EXPECT_EXIT runs the statement in a child process, which must exit with code 1 and print a
    // matching message.
    EXPECT_EXIT(Add(new Button()), testing::ExitedWithCode(1),
        "The skin 'Zobrel::Button' holds a control that shows the same skin");
}

// Skins that each hold a control showing the next one make their copies
// inside one another, one level of the engine's calls per skin, outside any
// tree: a chain longer than the stack holds is a damaged skin scene.
TEST_F(ControlDeathTest, AChainOfSkinsDeeperThanTheStackIsFatal)
{
    constexpr int kChain = 30000;
    std::string text = "\"Zobrel::Scene\" { Name \"Chain\" Actors [\n";
    // Visual Vi holds a button showing V(i+1), and the last visual holds none. The chain therefore
    // ends, and only its depth, not a cycle, can fail.
    for (int i = 0; i < kChain; ++i) {
        text += "\"Zobrel::Visual\" { Name \"V" + std::to_string(i) + "\" Size [ 20 20 ] Actors [\n";
        if (i + 1 < kChain)
            text += "\"Zobrel::Button\" { Name \"B\" Size [ 10 10 ] VisualName \"V" + std::to_string(i + 1) + "\" }\n";
        text += "] Markers [ \"Zobrel::Marker\" { Name \"Normal\" Command 1 } ] }\n";
    }
    text += "] }\n";
    dir.WriteFile("chain.scene", text);
    // The old skin scene is uninstalled before it is freed, so the services never point at a
    // deleted scene.
    SceneServices::SetSkinScene(nullptr);
    skin.reset(static_cast<Scene*>(CreateSceneFromFile("chain.scene")));
    SceneServices::SetSkinScene(skin.get());
    // The button is added only inside the death test's child process, so the parent still owns it
    // and deletes it afterwards.
    auto* first = new Button();
    first->SetVisualName("V0");
    // The pattern 'V[0-9]+' accepts whichever skin in the chain was being copied when the stack
    // ran out.
    EXPECT_EXIT(Add(first), testing::ExitedWithCode(1), "Stack overflow while making a copy of the skin 'V[0-9]+'");
    delete first;
}

// The skin is made by the first update, which must also fill its text, or
// the first drawn frame of a new control shows none.
TEST_F(ControlTest, AFreshControlShowsItsTextFromItsFirstUpdate)
{
    Button* button = new Button();
    button->SetText("Go");
    // Add's zero-length update both makes the skin and fills its caption.
    EXPECT_EQ(Add(button)->GetSkinText(), "Go");
    Edit* edit = new Edit();
    edit->SetText("ab");
    // An edit's skin text ends with its caret character, '_' here since none was set.
    EXPECT_EQ(Add(edit)->GetSkinText(), "ab_");
}

TEST_F(ControlTest, StatesReachOnlyADirectSceneParent)
{
    Button* button = Add(new Button());
    // Makes sure the skin exists before the log is cleared, so the log holds only the state
    // changes.
    button->GetSkin();
    scene->events.clear();
    // States 0 to 3 report the names Normal, Focus, Press and Disable in turn.
    for (int state = 0; state <= 3; ++state)
        button->SetState(state);
    EXPECT_EQ(scene->events, (std::vector<std::string> { "state 0 Normal", "state 1 Focus", "state 2 Press",
                                 "state 3 Disable" }));

    Graphic* plain = Add(new Graphic());
    // A compound Graphic now sits between the button and the scene. Only a scene that is the
    // control's direct parent hears its states and clicks, so nothing is logged.
    plain->SetCompound(true);
    Button* nested = Add(new Button(), plain);
    scene->events.clear();
    nested->SetState(1);
    nested->NotifyClick();
    EXPECT_TRUE(scene->events.empty());
}

TEST_F(ControlTest, PressBlocksInputWhileItPlaysAndClicksWhereTheSkinStops)
{
    Button* button = Add(new Button());
    button->SetText("Go");
    focus.SetFocus(button);
    // Focusing changes the button's state, and the update that follows redraws the skin; the
    // caption must survive it.
    button->Update(0);
    EXPECT_EQ(button->GetSkinText(), "Go");
    scene->events.clear();

    button->DoFocusedInput(Virtual("OK"));
    // 300 ms is the Press marker's frames 10 to 16, six frames of 50 ms each.
    EXPECT_EQ(focus.GetInputBlockTime(), 300);
    EXPECT_EQ(scene->events, (std::vector<std::string> { "state 2 Press" }));
    scene->events.clear();
    // A second press while the first is pending is ignored.
    button->DoFocusedInput(Virtual("OK"));
    EXPECT_TRUE(scene->events.empty());

    // This local shadows the fixture's skin scene; it is the button's copied skin.
    Graphic* skin = button->GetSkin();
    int elapsed = 0;
    // Updates in 25 ms steps until something is logged, capped at 1000 ms so that a missing click
    // cannot loop forever. The skin must be playing at every step.
    while (scene->events.empty() && elapsed < 1000) {
        EXPECT_TRUE(skin->IsPlaying());
        button->Update(25);
        elapsed += 25;
    }
    // Frames 10 to 16 at 20 frames per second.
    EXPECT_EQ(elapsed, 300);
    // The click comes when the skin stops at PressEnd. Since the button still has focus, it then
    // returns to the Focus state.
    EXPECT_EQ(scene->events, (std::vector<std::string> { "click c0", "state 1 Focus" }));
}

TEST_F(ControlTest, FocusingPressIsIgnoredWithBehaviourOne)
{
    Button* button = Add(new Button());
    button->SetBehaviour(Button::BEHAVIOUR_IGNORE_FOCUSING_PRESS);
    focus.SetFocus(button);
    scene->events.clear();
    // With this behaviour, an OK that arrives before the button has updated since gaining focus
    // does nothing.
    button->DoFocusedInput(Virtual("OK"));
    EXPECT_TRUE(scene->events.empty());
    // After one update the focusing press is over, so the next OK presses the button.
    button->Update(0);
    button->DoFocusedInput(Virtual("OK"));
    EXPECT_EQ(scene->events, (std::vector<std::string> { "state 2 Press" }));
    EXPECT_EQ(button->GetPlayerIndex(), 0);
}

TEST_F(ControlTest, EditsAskBeforeTypingAndTellEveryChange)
{
    Edit* edit = Add(new Edit());
    edit->SetMaxLength(3);
    focus.SetFocus(edit);
    // Each unit arrives as its own event. With a limit of 3 and the recording scene vetoing '!',
    // only a, b and c get through.
    for (char16_t c : { u'a', char16_t(19), u'!', u'b', u'c', u'd' })
        focus.DispatchEvent(Typed(c));
    EXPECT_EQ(edit->GetText(), "abc");
    // Code 19 is dropped unasked, "!" is vetoed, "d" is over the limit unasked.
    EXPECT_EQ(scene->events, (std::vector<std::string> { "changing a", "change a", "changing a!", "changing ab",
                                 "change ab", "changing abc", "change abc" }));

    scene->events.clear();
    edit->SetText("abc");
    // Setting the text it already has logs nothing.
    EXPECT_TRUE(scene->events.empty());
    edit->SetText("x\xF0\x9F\x98\x80"); // U+1F600: a surrogate pair, removed whole
    // The pair is two UTF-16 units, yet one deletion removes both, leaving "x".
    edit->DeleteLastChar();
    EXPECT_EQ(edit->GetText(), "x");
    edit->SetText("");
    scene->events.clear();
    // Backspace on an empty edit has nothing to delete and asks no one.
    focus.DispatchEvent(InputEvent(INPUT_BUTTON_DOWN, "KEYBOARD", 0, "BACKSPACE"));
    EXPECT_TRUE(scene->events.empty());
}

// Control keys are no text; a character above U+FFFF comes as its two
// halves and is taken whole or not at all, never leaving half a pair.
TEST_F(ControlTest, EditsTakeNoControlCodesAndCharactersBeyondTheBasicPlaneWhole)
{
    const std::u16string smiley = u"\U0001F600";
    // Each case types one UTF-16 unit per event. In "one unit of room", "abc" leaves one unit
    // under the limit of 4; the smiley needs two and is dropped whole, and 'd' then fits. In the
    // control-code case the space is kept. For the lone halves, a low half first, a high half
    // followed by 'b' and the smiley's low half alone never form a pair, so only "ab" remains.
    struct Case {
        const char* name;
        std::u16string typed;
        int maxLength;
        std::string text;
    } cases[] = {
        { "escape", u"ab\x1B", 50, "ab" },
        { "control codes", u"\x14" u"a\x1A\x1F\x7F b\x01", 50, "a b" },
        { "a pair with room", u"ab" + smiley, 4, "ab\xF0\x9F\x98\x80" },
        { "one unit of room", u"abc" + smiley + u"d", 4, "abcd" },
        { "lone halves", u"\xDC00" u"a\xD83D" u"b" + smiley.substr(1), 50, "ab" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit* edit = Add(new Edit());
        edit->SetMaxLength(c.maxLength);
        for (char16_t unit : c.typed)
            focus.DispatchEvent(Typed(unit));
        EXPECT_EQ(edit->GetText(), c.text);
        // Removing the edit keeps later cases' typing from reaching it, since every exclusive edit
        // takes typed characters.
        scene->GetActors().Remove(edit);
    }
}

TEST_F(ControlTest, ExclusiveEditsShareTypedCharactersAndShowTheCaretsFirstByte)
{
    Edit* first = Add(new Edit());
    Edit* second = Add(new Edit());
    // Neither edit has focus, yet both take the character.
    focus.DispatchEvent(Typed(u'q'));
    EXPECT_EQ(first->GetText(), "q");
    EXPECT_EQ(second->GetText(), "q");

    // A two-byte UTF-8 caret adds only its first byte after the text.
    first->SetCaretChar("\xC3\xA9");
    first->Update(0);
    EXPECT_EQ(first->GetSkinText(), "q\xC3");
    // An empty caret adds nothing.
    first->SetCaretChar("");
    first->Update(0);
    EXPECT_EQ(first->GetSkinText(), "q");

    // Out of exclusive mode, the second edit ignores typing it has not been focused for.
    second->SetExclusiveMode(false);
    focus.DispatchEvent(Typed(u'r'));
    EXPECT_EQ(second->GetText(), "q");
}

TEST_F(ControlTest, SliderValuePlacesTheSkinTimeBetweenTheStatesMarkers)
{
    Slider* slider = Add(new Slider());
    slider->SetValue(50.0f);
    focus.SetFocus(slider);
    slider->Update(0);
    // While focused, the time spans FocusLow (frame 0) to FocusHigh (frame 20), that is 0 to 1000
    // ms at 20 frames per second, and a value of 50 lands at the middle, 500 ms.
    EXPECT_EQ(slider->GetSkin()->GetCurrentTime(), 500);
    focus.SetFocus(nullptr);
    // Outside the range the value stays; only the shown time clamps it.
    slider->SetValue(150.0f);
    slider->Update(0);
    EXPECT_EQ(slider->GetValue(), 150.0f);
    // While unfocused, the span is NormalLow to NormalHigh, frames 30 to 40. The value 150 clamps
    // the time to frame 40, which is 2000 ms.
    EXPECT_EQ(slider->GetSkin()->GetCurrentTime(), 2000);
}

TEST_F(ControlTest, SliderStepsClampAndAlwaysNotify)
{
    Slider* slider = Add(new Slider());
    // With a maximum of 10, a step of 4 and a start of 8: the first increase gives 12, clamped to
    // 10; the second stays at 10; the decrease gives 6.
    slider->SetRangeMax(10.0f);
    slider->SetStep(4.0f);
    slider->SetValue(8.0f);
    focus.SetFocus(slider);
    scene->events.clear();
    slider->DoFocusedInput(Virtual("INCREASE"));
    slider->DoFocusedInput(Virtual("INCREASE"));
    slider->DoFocusedInput(Virtual("DECREASE"));
    EXPECT_EQ(scene->events, (std::vector<std::string> { "slide 10", "slide 10", "slide 6" }));
    scene->events.clear();
    // Setting the value it already has still notifies.
    slider->SetValue(6.0f);
    EXPECT_EQ(scene->events, (std::vector<std::string> { "slide 6" }));
}

TEST_F(ControlTest, SliderRailMapsTheCursorThroughTheSkinOnce)
{
    // The rail runs from (0, 10) to (100, 10) in the slider, which sits at
    // (100, 200) in the scene, which sits at (5, 5).
    scene->SetPosition(Vector2(5.0f, 5.0f));
    Slider* cloned = new Slider();
    cloned->SetVisualName("RailSlider");
    Slider* own = new Slider();
    Spline* rail = new Spline();
    rail->SetName("Rail");
    rail->SetPosition(Vector2(0.0f, 10.0f));
    for (float x : { 0.0f, 100.0f }) {
        auto* point = new SplinePoint();
        point->SetPosition(Vector2(x, 0.0f));
        point->SetStraight(true);
        rail->GetActors().Add(point);
    }
    own->GetActors().Add(rail);
    for (Slider* slider : { cloned, own }) {
        SCOPED_TRACE(slider == own ? "own children as skin" : "cloned skin");
        Add(slider);
        // The position is set after Add's update, so the scene update below applies it before any
        // cursor is mapped.
        slider->SetPosition(Vector2(100.0f, 200.0f));
        slider->SetRangeMin(-50.0f);
        slider->SetRangeMax(50.0f);
        scene->Update(0);
        // The cloned slider shows a copy, while the other slider is its own skin.
        ASSERT_EQ(slider->GetSkin() == slider, slider == own);
        // Take the cursor (130, 215). Subtracting the scene's (5, 5) gives (125, 210); subtracting
        // the slider's (100, 200) gives (25, 10); subtracting the rail's (0, 10) gives (25, 0).
        // That is a quarter of the way along the 100-long rail, so the value is -50 + 0.25 x 100 =
        // -25. The distance from the rail in y is ignored, as (180, 300) shows, and cursors past
        // either end clamp to -50 or 50.
        struct Case {
            Vector2 cursor;
            float value;
        } cases[] = {
            { { 130.0f, 215.0f }, -25.0f },
            { { 180.0f, 300.0f }, 25.0f },
            { { 0.0f, 215.0f }, -50.0f },
            { { 400.0f, 215.0f }, 50.0f },
        };
        for (const Case& c : cases) {
            scene->events.clear();
            slider->SetValueFromRail(c.cursor.x, c.cursor.y);
            EXPECT_NEAR(slider->GetValue(), c.value, 1e-3f) << c.cursor.x << "," << c.cursor.y;
            EXPECT_EQ(scene->events.size(), 1u);
        }
        // An empty range leaves the value and tells nobody.
        slider->SetRangeMax(-50.0f);
        scene->events.clear();
        slider->SetValueFromRail(130.0f, 215.0f);
        EXPECT_NEAR(slider->GetValue(), 50.0f, 1e-3f);
        EXPECT_TRUE(scene->events.empty());
    }
}

TEST_F(ControlTest, SliderWithoutARailOfLengthIgnoresTheCursor)
{
    // This slider copies the "Zobrel::Slider" visual, which has no Rail.
    Slider* railless = Add(new Slider());
    Slider* flat = new Slider();
    auto* rail = new Spline();
    rail->SetName("Rail");
    // Two points at the same place make a rail of zero length.
    rail->GetActors().Add(new SplinePoint());
    rail->GetActors().Add(new SplinePoint());
    flat->GetActors().Add(rail);
    Add(flat);
    for (Slider* slider : { railless, flat }) {
        slider->SetValue(7.0f);
        scene->events.clear();
        // Neither slider can map the cursor, so the value stays at 7 and nothing is logged.
        slider->SetValueFromRail(30.0f, 10.0f);
        EXPECT_EQ(slider->GetValue(), 7.0f);
        EXPECT_TRUE(scene->events.empty());
    }
}

} // namespace
