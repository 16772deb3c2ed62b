/*
 * Tests of the wxWidgets Application against the Recording Direct3D device, covering start-up
 * sizing and full screen, the update tick, skins, teardown of services, focused input and cursor
 * hover. The fixture registers the object classes and creates the subsystem singletons in a fixed
 * order, then sets the variables that Startup reads. TearDown destroys the same singletons in
 * reverse order. Tests that check timing pass a FakeFrameClock, so each Update sees exactly the
 * microseconds the test advanced.
 */
#include "Platforms/wxWidgets/Application.h"

#include "Common/App/ApplicationListener.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxCanvas.h"
#include "Common/Input/CursorManager.h"
#include "Common/Input/FocusManager.h"
#include "Common/Input/InputHost.h"
#include "Common/Animation/AnimationClasses.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Render/TextureManager.h"
#include "Common/Scene/Control.h"
#include "Common/Scene/Graphic.h"
#include "Common/Scene/Scene.h"
#include "Common/Scene/SceneClasses.h"
#include "Common/Scene/SceneServices.h"
#include "Common/Sound/SoundSystem.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/Direct3D8/Direct3D8.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "Platforms/wxWidgets/InputSystem.h"
#include "Platforms/wxWidgets/Keyboard.h"
#include "Platforms/wxWidgets/Mouse.h"
#include "Platforms/wxWidgets/PlatformInput.h"
#include "Platforms/wxWidgets/RenderWindow.h"
#include "Platforms/wxWidgets/wxRenderFrame.h"
#include "tests/Common/App/FakeFrameClock.h"
#include "tests/Common/Input/CursorFixtures.h"
#include "tests/support/TempDir.h"

#include "tests/Platforms/wxWidgets/GuiApplication.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/display.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace Zobrel;
using VandrilTest::FakeFrameClock;

// A focusable control that counts the events it gets while focused.
class KeyCountingControl final : public Control {
public:
    // Focusable from construction, so the focus manager can give it the focus in the input test.
    KeyCountingControl() { SetFocusable(true); }
    // Counts every event that reaches the control while it holds the focus; the tests compare
    // counts only, never which events arrived.
    void DoFocusedInput(const InputEvent&) override { ++focusedEvents; }

    int focusedEvents = 0;
};

// Keeps each tick's milliseconds in order and counts close notices, so a test can compare the
// whole sequence at once.
class RecordingListener final : public ApplicationListener {
public:
    void OnUpdate(int milliseconds) override { updates.push_back(milliseconds); }
    void OnClose() override { ++closes; }

    std::vector<int> updates;
    int closes = 0;
};

// Without Startup, both ProcessInput and Update abort with this message; EXPECT_DEATH runs each
// call in a child process.
TEST(ApplicationDeathTest, FrameOperationsBeforeStartupAreFatal)
{
    wxWidgets::Application application;
    EXPECT_DEATH(application.ProcessInput(), "Application is not initialized");
    EXPECT_DEATH(application.Update(), "Application is not initialized");
}

// A GUI application object and the services a started application uses: the
// file and bundle systems, variables, sound, textures and the render window
// on the recording device.
class ApplicationTest : public VandrilTest::GuiTest {
protected:
    // Returns early when the GUI base skips the test. The Recording implementation is selected
    // before the render window singleton exists, and the variables are set last so that a later
    // Startup reads them.
    void SetUp() override
    {
        VandrilTest::GuiTest::SetUp();
        if (IsSkipped())
            return;
        RegisterObjectClasses();
        RegisterAnimationClasses();
        RegisterSceneClasses();
        SelectDirect3DImplementation(Direct3DImplementation::Recording);
        SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Create();
        SubSystemSingleton<BundleSystem>::Create();
        // Files that tests write through game_ become visible to the bundle system by name, which
        // LoadSkin relies on.
        BundleSystem::GetInstance()->MountDirectory(game_.Path());
        SubSystemSingleton<VarManager>::Create();
        SubSystemSingleton<SoundSystem>::Create();
        // Platform input is installed before the input system singleton is created.
        wxWidgets::InstallPlatformInput();
        SubSystemSingleton<InputSystem, wxWidgets::InputSystem>::Create();
        SubSystemSingleton<Zobrel::RenderWindow, wxWidgets::RenderWindow>::Create();
        SubSystemSingleton<TextureManager>::Create();
        VarManager* variables = VarManager::GetInstance();
        // These three values are what the start-up tests expect back: a 320 by 200 client area and
        // the frame's title.
        variables->SetInteger("RenderWidth", 320);
        variables->SetInteger("RenderHeight", 200);
        variables->SetString("ProductName", "Application Test");
    }

    // Does nothing if the GUI application never started, as when the test was skipped. Otherwise
    // the frame goes first and the singletons go in the reverse order of SetUp.
    void TearDown() override
    {
        if (!VandrilTest::GuiApplication::IsStarted())
            return;
        // wxWidgets defers a top-level window's deletion, so Yield lets it happen before the
        // render window singleton is destroyed.
        Window()->GetFrame()->Destroy();
        wxTheApp->Yield();
        SubSystemSingleton<TextureManager>::Destroy();
        SubSystemSingleton<Zobrel::RenderWindow, wxWidgets::RenderWindow>::Destroy();
        SubSystemSingleton<InputSystem, wxWidgets::InputSystem>::Destroy();
        SubSystemSingleton<SoundSystem>::Destroy();
        SubSystemSingleton<VarManager>::Destroy();
        SubSystemSingleton<BundleSystem>::Destroy();
        SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Destroy();
        // Leaves no current canvas and restores the OpenGL implementation, so the next test starts
        // from those.
        wxWidgets::SetCurrentCanvas(nullptr);
        SelectDirect3DImplementation(Direct3DImplementation::OpenGL);
    }

    // The static_cast holds because SetUp created this singleton with the wxWidgets
    // implementation.
    static wxWidgets::RenderWindow* Window()
    {
        return static_cast<wxWidgets::RenderWindow*>(Zobrel::RenderWindow::GetInstance());
    }

    // Temporary folder mounted as a bundle in SetUp.
    VandrilTest::TempDir game_;
};

// Startup takes the title and the 320 by 200 size from the fixture's variables, and sets the
// virtual extent to that size.
TEST_F(ApplicationTest, StartupTitlesSizesAndShowsTheWindow)
{
    wxWidgets::Application application;
    application.Startup();
    EXPECT_TRUE(application.IsInitialized());
    EXPECT_EQ("Application Test", Window()->GetFrame()->GetTitle());
    EXPECT_TRUE(Window()->GetFrame()->IsShown());
    EXPECT_EQ(IntVector2(320, 200), Window()->GetClientSize());
    EXPECT_FLOAT_EQ(320.0f, application.windowVirtualExtent.maxs.x);
    EXPECT_FLOAT_EQ(200.0f, application.windowVirtualExtent.maxs.y);
}

// Needs no Startup. After Yield the client area is 800 by 600. Centres are compared within one
// pixel because halving odd widths rounds down: a frame 801 wide has its centre at 400, not 400.5.
TEST_F(ApplicationTest, SetSizeGivesTheClientAreaAndCentresTheFrame)
{
    Window()->SetSize(800, 600, false);
    wxTheApp->Yield();
    EXPECT_EQ(IntVector2(800, 600), Window()->GetClientSize());
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const wxRect frame = Window()->GetFrame()->GetRect();
    EXPECT_NEAR(screen.x + screen.width / 2, frame.x + frame.width / 2, 1);
    EXPECT_NEAR(screen.y + screen.height / 2, frame.y + frame.height / 2, 1);
}

// The X server applies the switch to full screen later; the scene is sized
// from the display at once, and leaving full screen gives the asked size.
TEST_F(ApplicationTest, StartupInFullScreenTakesTheDisplaysSizeUntilAWindowIsAsked)
{
    // Set before Startup, so the window starts in full screen.
    VarManager::GetInstance()->SetInteger("RenderFullscreen", 1);
    wxWidgets::Application application;
    application.Startup();
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_TRUE(Window()->IsFullScreen());
    // The client size equals the display's geometry at once, before the X server has applied the
    // switch.
    EXPECT_EQ(IntVector2(screen.width, screen.height), Window()->GetClientSize());
    EXPECT_EQ(Vector2(float(screen.width), float(screen.height)), application.windowVirtualExtent.maxs);
    EXPECT_EQ(Vector2(float(screen.width), float(screen.height)), application.GetRootScene()->GetSize());

    // False asks for a window rather than full screen; Yield lets the toolkit apply the change
    // before the size is read.
    application.AdjustRenderWindow(IntVector2(800, 600), false);
    wxTheApp->Yield();
    EXPECT_FALSE(Window()->IsFullScreen());
    EXPECT_EQ(IntVector2(800, 600), Window()->GetClientSize());
    const wxRect frame = Window()->GetFrame()->GetRect();
    EXPECT_NEAR(screen.x + screen.width / 2, frame.x + frame.width / 2, 1);
    EXPECT_NEAR(screen.y + screen.height / 2, frame.y + frame.height / 2, 1);
}

// Ticks are clamped to 49 ms. Steps of 60, 20, 49 and 50 ms give 49, 20, 49 and 49.
TEST_F(ApplicationTest, UpdateClampsTheTickAndTellsTheListenerWhileActive)
{
    FakeFrameClock clock;
    wxWidgets::Application application(clock);
    application.Startup();
    RecordingListener listener;
    application.SetListener(&listener);

    for (int microseconds : { 60'000, 20'000, 49'000, 50'000 }) {
        clock.AdvanceMicroseconds(std::uint64_t(microseconds));
        application.Update();
    }
    // The Update made while focus is lost calls nothing and consumes no time. After focus returns,
    // the same 10 ms since the last tick comes out as one tick of 10.
    EXPECT_EQ((std::vector<int> { 49, 20, 49, 49 }), listener.updates);

    // Lost focus: no tick; regained: ticking again, still clamped.
    application.OnLoseFocus();
    EXPECT_FALSE(application.IsActive());
    clock.AdvanceMicroseconds(10'000);
    application.Update();
    application.OnGainFocus();
    application.Update();
    EXPECT_EQ((std::vector<int> { 49, 20, 49, 49, 10 }), listener.updates);

    // Each close reaches the listener once. After SetListener(nullptr), closes and updates reach
    // no listener, so the counts stay at 1 and 5.
    application.OnWindowClose();
    EXPECT_EQ(1, listener.closes);
    application.SetListener(nullptr);
    application.OnWindowClose();
    application.Update();
    EXPECT_EQ(1, listener.closes);
    EXPECT_EQ(5u, listener.updates.size());
}

// Skin.scene is a copy of a fixture scene whose root is named Root. Skins/Plain.scene holds a
// Graphic as its top actor, not a Scene.
TEST_F(ApplicationTest, LoadSkinReplacesTheSkinSceneAndRefusesOtherActors)
{
    game_.WriteFile("Skin.scene", VandrilTest::ReadWholeFile(VandrilTest::FixturePath("Scene/panel.scene")));
    game_.WriteFile("Skins/Plain.scene", "\"Zobrel::Graphic\" {\n\tName \"NotAScene\"\n}\n");
    wxWidgets::Application application;
    application.Startup();
    // Startup already provides a skin and registers it as the skin scene service.
    ASSERT_NE(nullptr, application.GetSkin());
    EXPECT_EQ(application.GetSkin(), SceneServices::GetSkinScene());

    // LoadSkin replaces the skin and registers the new scene in its place.
    application.LoadSkin("Skin.scene");
    EXPECT_EQ("Root", application.GetSkin()->GetName());
    EXPECT_EQ(application.GetSkin(), SceneServices::GetSkinScene());
    // The two-argument form joins folder and file. A top actor that is not a Scene aborts the
    // process with this message.
    EXPECT_DEATH(application.LoadSkin("Skins", "Plain.scene"), "Failed to load skin");
}

TEST_F(ApplicationTest, DestructionClearsEveryServiceBeforeItsObjectGoes)
{
    {
        // The extra Scene inserted under the root is destroyed with the application when this
        // scope ends.
        wxWidgets::Application application;
        application.Startup();
        application.GetRootScene()->GetActors().Insert(0, new Scene);
    }
    // After destruction, no service still points into the destroyed application.
    EXPECT_EQ(nullptr, SceneServices::GetSkinScene());
    EXPECT_EQ(nullptr, SceneServices::GetFocusService());
    EXPECT_EQ(nullptr, SceneServices::GetCursorService());
    EXPECT_EQ(nullptr, InputHost::GetInstalled());
}

// Controls and cursor graphics call the managers from their destructors: a
// focused control in the root scene and a cursor registered by a skin
// graphic must go without touching a deleted manager.
TEST_F(ApplicationTest, ScenesThatStillCallTheManagersAreDeletedSafely)
{
    // Declared outside the application's scope, so the cursor graphic is still alive while the
    // skin graphic that registered it is deleted.
    std::unique_ptr<Graphic> cursor(InputTesting::MakeCursor("Arrow", false));
    {
        wxWidgets::Application application;
        application.Startup();
        auto* control = new Control;
        application.GetRootScene()->GetActors().Insert(0, control);
        // A focused control under the root, whose destructor reaches the focus manager.
        application.GetFocusManager()->SetFocus(control);
        auto* pointing = new Graphic;
        application.GetSkin()->GetActors().Insert(0, pointing);
        // Registers the cursor for player 0 with the cursor manager; the nonzero key checked next
        // shows that it took.
        pointing->SetCursor(0, cursor.get());
        ASSERT_NE(0, pointing->GetCursorKey(0));
    }
    // Reaching this line without a crash is most of the test.
    EXPECT_EQ(nullptr, SceneServices::GetFocusService());
}

// Startup publishes both managers through SceneServices and installs an InputHost that reports the
// 320 by 200 client area.
TEST_F(ApplicationTest, StartupInstallsTheManagersAndTheInputHost)
{
    wxWidgets::Application application;
    application.Startup();
    ASSERT_NE(nullptr, application.GetFocusManager());
    EXPECT_EQ(application.GetFocusManager(), SceneServices::GetFocusService());
    EXPECT_EQ(application.GetCursorManager(), SceneServices::GetCursorService());

    InputHost* host = InputHost::GetInstalled();
    ASSERT_NE(nullptr, host);
    EXPECT_EQ(IntVector2(320, 200), host->GetWindowClientSize());
    // The host answers the extent the game set last, not the one at start-up.
    application.windowVirtualExtent = Aabb2(Vector2(0, 0), Vector2(640, 400));
    EXPECT_FLOAT_EQ(640.0f, host->GetWindowVirtualExtent().maxs.x);

    // The application forwards this setting to the cursor manager.
    application.SetSystemCursorsEnabled(false);
    EXPECT_FALSE(application.GetCursorManager()->GetSystemCursorsEnabled());
}

// A block of 30 ms, and a 20 ms frame through ProcessInput and Update, leaves 10 ms: Update
// subtracts the tick from the block time.
TEST_F(ApplicationTest, UpdateCountsTheInputBlockDown)
{
    FakeFrameClock clock;
    wxWidgets::Application application(clock);
    application.Startup();

    application.GetFocusManager()->SetInputBlockTime(30);
    clock.AdvanceMicroseconds(20'000);
    application.ProcessInput();
    application.Update();
    EXPECT_EQ(10, application.GetFocusManager()->GetInputBlockTime());
}

} // namespace

namespace {

void PressSpace()
{
    // The static_cast holds because SetUp created the wxWidgets input system; device 0 is the
    // first keyboard.
    auto* keyboard = static_cast<Zobrel::wxWidgets::Keyboard*>(
        Zobrel::InputSystem::GetInstance()->FindDevice("KEYBOARD", 0));
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = WXK_SPACE;
    event.m_rawFlags = 0; // left unset by the toolkit for an event made by hand
    // The key-down goes straight to the keyboard's handler, without the window or the event loop.
    keyboard->OnKeyEvent(event);
}

// Single presses are checked for some focused events, not an exact number, because a key-down may
// yield more than one event.
TEST_F(ApplicationTest, ProcessInputGivesTheFrameEventsToTheFocusUnlessInputIsBlocked)
{
    wxWidgets::Application application;
    application.Startup();
    auto* control = new KeyCountingControl;
    application.GetRootScene()->GetActors().Insert(0, control);
    application.Update(); // a graphic is shown from its first update on
    application.GetFocusManager()->SetFocus(control);
    ASSERT_EQ(control, application.GetFocusManager()->GetFocus());

    PressSpace();
    application.ProcessInput();
    EXPECT_GT(control->focusedEvents, 0);

    const int beforeBlock = control->focusedEvents;
    // No Update follows, so the 1000 ms block is not counted down before the second ProcessInput,
    // and the count stays the same.
    application.GetFocusManager()->SetInputBlockTime(1000);
    PressSpace();
    application.ProcessInput();
    EXPECT_EQ(beforeBlock, control->focusedEvents);
}

// Player 0 follows the desktop mouse: the graphic under the pointer names
// the cursor the manager shows, and moving off it names none.
TEST_F(ApplicationTest, UpdateHandsTheCursorUnderEachPlayerToTheCursorManager)
{
    // A 100 by 100 graphic at the origin, carrying player 0's cursor, inside the 320 by 200 scene.
    std::unique_ptr<Graphic> cursor(InputTesting::MakeCursor("Arrow", false));
    wxWidgets::Application application;
    application.Startup();
    auto* target = new Graphic;
    target->SetPosition(Vector2(0, 0));
    target->SetSize(Vector2(100, 100));
    application.GetRootScene()->GetActors().Insert(0, target);
    target->SetCursor(0, cursor.get());
    application.Update(); // a graphic is shown from its first update on
    // Mouse device 0 stands for player 0, the desktop mouse.
    auto* mouse = static_cast<Zobrel::wxWidgets::Mouse*>(InputSystem::GetInstance()->FindDevice("MOUSE", 0));

    struct Case {
        int x, y;
        bool overTarget;
    };
    // (50, 50) lies inside the target and (250, 150) outside it but still inside the scene.
    // ProcessInput reads the new position before Update decides the hover.
    for (const Case& at : { Case { 50, 50, true }, Case { 250, 150, false } }) {
        mouse->SetPosition(at.x, at.y);
        application.ProcessInput();
        application.Update();
        // The manager reports the hovered graphic's cursor key, or 0 when none is under the
        // pointer; the position is added to any failure message.
        EXPECT_EQ(at.overTarget ? target->GetCursorKey(0) : 0, application.GetCursorManager()->GetHoveredCursor(0))
            << at.x << ", " << at.y;
    }
}

} // namespace
