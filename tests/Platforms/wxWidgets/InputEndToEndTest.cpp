// Real X input through a window whose canvas forwards its events to the
// desktop devices the way the render window does, driven with xdotool; and
// the system cursor that the cursor manager sets, read back from the server.

#include "Common/Animation/AnimationClasses.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Input/CursorManager.h"
#include "Common/Input/FocusManager.h"
#include "Common/Input/InputHost.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Scene/Scene.h"
#include "Common/Scene/SceneClasses.h"
#include "Platforms/wxWidgets/CursorImage.h"
#include "Platforms/wxWidgets/InputSystem.h"
#include "Platforms/wxWidgets/PlatformInput.h"
#include "Platforms/wxWidgets/Keyboard.h"
#include "Platforms/wxWidgets/Mouse.h"
#include "tests/Common/Input/CursorFixtures.h"
#include "tests/Common/Storage/StorageFixture.h"
#include "tests/Platforms/wxWidgets/GuiApplication.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

using namespace Zobrel;
using testing::Contains;

// xdotool finds the test window by this title.
constexpr const char* WINDOW_TITLE = "VandrilInputEndToEnd";

// The application's side: a 400 x 300 canvas showing the extent
// (0,0)-(800,600), and system cursors set on the canvas.
class CanvasHost : public InputHost {
public:
    explicit CanvasHost(wxWindow* canvas)
        : canvas(canvas)
    {
    }
    // The virtual extent is twice the 400 x 300 canvas, so client (120,130) maps to virtual
    // (240,260).
    Aabb2 GetWindowVirtualExtent() const override { return Aabb2({ 0, 0 }, { 800, 600 }); }
    IntVector2 GetWindowClientSize() const override
    {
        const wxSize size = canvas->GetClientSize();
        return { size.x, size.y };
    }
    void SetSystemCursor(const std::string& image, int hotspotX, int hotspotY) override
    {
        canvas->SetCursor(wxWidgets::CursorImage::Make(image, hotspotX, hotspotY));
    }

private:
    wxWindow* canvas;
};

// A control that records the events it gets while focused.
class RecordingControl : public Control {
public:
    // Being focusable lets the click make this control the focus.
    RecordingControl() { SetFocusable(true); }
    void DoFocusedInput(const InputEvent& event) override { received.push_back(event); }
    std::vector<InputEvent> received;
};

class InputEndToEndTest : public VandrilTest::WithGuiApplication<VandrilTest::StorageTest> {
protected:
    static void SetUpTestSuite()
    {
        // Set before the GUI starts, so that GTK uses X11, where xdotool and XFixes can reach the
        // window.
        setenv("GDK_BACKEND", "x11", 1);
        WithGuiApplication::SetUpTestSuite();
    }

    void SetUp() override
    {
        WithGuiApplication::SetUp();
        // Without a display the base SetUp skipped the test, so nothing here is built and frame
        // stays null.
        if (IsSkipped())
            return;
        bundles->MountDirectory(dir.Path());
        // Image handlers are process-wide, so the PNG handler is added only once, for the cursor
        // files.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        RegisterObjectClasses();
        RegisterAnimationClasses();
        RegisterSceneClasses();
        RegisterClasses<InputTesting::StandInImage>();
        // The platform input is installed before the input system is created.
        wxWidgets::InstallPlatformInput();
        SubSystemSingleton<InputSystem, wxWidgets::InputSystem>::Create();

        frame = new wxFrame(nullptr, wxID_ANY, WINDOW_TITLE, wxPoint(0, 0), wxDefaultSize);
        canvas = new wxWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 300), wxWANTS_CHARS);
        // The client size is set after the canvas exists, so that the canvas fills the frame's
        // client area.
        frame->SetClientSize(400, 300);
        BindLikeTheRenderWindow();
        host = std::make_unique<CanvasHost>(canvas);
        InputHost::Install(host.get());
        frame->Show();
        // Key events go to the focused window, so the canvas must hold the focus.
        canvas->SetFocus();

        root = std::make_unique<Scene>();
        focus.SetRootScene(root.get());
        SceneServices::SetFocusService(&focus);
        SceneServices::SetCursorService(&cursors);
    }

    void TearDown() override
    {
        // A null frame means SetUp stopped early and only the storage fixture needs tearing down.
        if (!frame) {
            StorageTest::TearDown();
            return;
        }
        root.reset();
        cursors.Clear();
        SceneServices::SetFocusService(nullptr);
        SceneServices::SetCursorService(nullptr);
        InputHost::Install(nullptr);
        frame->Destroy();
        // Yield lets wx carry out the pending destruction of the frame while the input system
        // still exists.
        wxTheApp->Yield();
        SubSystemSingleton<InputSystem, wxWidgets::InputSystem>::Destroy();
        StorageTest::TearDown();
    }

    // The canvas's mouse and key events reach the devices, and go on to the
    // platform's own handling.
    void BindLikeTheRenderWindow()
    {
        auto onMouse = [](wxMouseEvent& event) {
            // Skip lets wx's own handling, such as focus changes, continue after the device sees
            // the event.
            event.Skip();
            static_cast<wxWidgets::Mouse*>(InputSystem::GetInstance()->FindDevice("MOUSE", 0))->OnMouseEvent(event);
        };
        for (auto type : { wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN,
                           wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOUSEWHEEL })
            canvas->Bind(type, onMouse);
        auto onKey = [](wxKeyEvent& event) {
            event.Skip();
            static_cast<wxWidgets::Keyboard*>(InputSystem::GetInstance()->FindDevice("KEYBOARD", 0))
                ->OnKeyEvent(event);
        };
        for (auto type : { wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR })
            canvas->Bind(type, onKey);
    }

    // One frame as the idle handler runs it: pointer position, input, dispatch.
    void RunFrame()
    {
        wxTheApp->Yield();
        // The pointer is read from the server and mapped to canvas client coordinates each frame.
        const wxPoint pointer = canvas->ScreenToClient(wxGetMousePosition());
        static_cast<wxWidgets::Mouse*>(InputSystem::GetInstance()->FindDevice("MOUSE", 0))
            ->SetPosition(pointer.x, pointer.y);
        InputSystem::GetInstance()->Update(true);
        for (const InputEvent& event : InputSystem::GetInstance()->GetFrameEvents())
            seen.push_back(event.deviceType + " " + event.componentId + " " + std::to_string(event.type));
        focus.DispatchFrameEvents();
        focus.Update(10);
        cursors.Update(10);
    }

    // Runs frames until the condition holds, for three seconds at most.
    bool RunFramesUntil(const std::function<bool()>& condition)
    {
        // 300 frames with a 10 ms sleep after each give the three seconds, plus the time the
        // frames themselves take.
        for (int frameCount = 0; frameCount < 300; ++frameCount) {
            RunFrame();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    static int Xdotool(const std::string& commands)
    {
        // --sync waits until the window exists, and %1 in the commands stands for the first window
        // found. The shell's exit status comes back, so 0 means xdotool succeeded.
        return std::system(("xdotool search --sync --name " + std::string(WINDOW_TITLE) + " " + commands).c_str());
    }

    wxFrame* frame = nullptr;
    wxWindow* canvas = nullptr;
    std::unique_ptr<CanvasHost> host;
    std::unique_ptr<Scene> root;
    FocusManager focus;
    CursorManager cursors;
    std::vector<std::string> seen;
};

TEST_F(InputEndToEndTest, ClickAndKeysReachDevicesPlayersAndTheClickedControl)
{
    auto* button = new RecordingControl();
    button->SetPosition({ 200, 200 }); // client (100,100)..(150,150) at half scale
    root->GetActors().Add(button);
    root->SafeUpdate(0);

    // Client (120,130) lies inside the control's (100,100)..(150,150), so the left click lands on
    // it.
    ASSERT_EQ(Xdotool("windowfocus --sync mousemove --window %1 120 130 click 1 key Tab type a"), 0);
    // The loop waits for a keyboard event with an empty component and type 4, and the other events
    // are then checked in the recorded list.
    ASSERT_TRUE(RunFramesUntil([&] { return std::count(seen.begin(), seen.end(), "KEYBOARD  4") > 0; }));
    EXPECT_THAT(seen, Contains("MOUSE LEFT_BUTTON 1"));
    EXPECT_THAT(seen, Contains("VIRTUAL BUTTON_A 1"));
    EXPECT_THAT(seen, Contains("KEYBOARD TAB 1"));
    EXPECT_THAT(seen, Contains("KEYBOARD A 2"));

    const Vector2 cursor = InputSystem::GetInstance()->GetVirtualDevice(0)->GetCursorPos();
    // The client position 120,130 doubled by the extent's scale gives 240 and 260.
    EXPECT_FLOAT_EQ(cursor.x, 240.0f);
    EXPECT_FLOAT_EQ(cursor.y, 260.0f);
    ASSERT_EQ(focus.GetFocus(), button);
    bool gotClick = false;
    for (const InputEvent& event : button->received)
        gotClick = gotClick || event.IsVirtualButtonDown("BUTTON_A");
    EXPECT_TRUE(gotClick);
}

TEST_F(InputEndToEndTest, SystemCursorShowsTheCursorImageWithItsClickPoint)
{
    // The image is fully opaque at 32 x 16, so the server's cursor width of 32 identifies this
    // image.
    wxImage picture(32, 16);
    picture.InitAlpha();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            picture.SetAlpha(x, y, 255);
    // Writing an empty file first creates the Cursors folder that SaveFile needs.
    dir.WriteFile("Cursors/K.png", "");
    ASSERT_TRUE(picture.SaveFile(At("Cursors/K.png"), wxBITMAP_TYPE_PNG));
    std::unique_ptr<Graphic> made(InputTesting::MakeCursor("K"));
    const int key = cursors.RegisterCursor(made.get());

    // The pointer must be over the canvas for the server to show the canvas's cursor.
    ASSERT_EQ(Xdotool("windowfocus --sync mousemove --window %1 50 50"), 0);
    cursors.SetHoveredCursor(0, key);
    Display* display = XOpenDisplay(nullptr);
    int width = 0, hotspotX = -1, hotspotY = -1;
    // XFixes reports the cursor the server currently shows. The loop polls it each frame until it
    // is 32 wide, freeing each image it reads.
    RunFramesUntil([&] {
        XFixesCursorImage* image = XFixesGetCursorImage(display);
        width = image ? image->width : 0;
        hotspotX = image ? image->xhot : -1;
        hotspotY = image ? image->yhot : -1;
        if (image)
            XFree(image);
        return width == 32;
    });
    XCloseDisplay(display);
    // The checks come after the loop, so after a timeout they report the last values read.
    EXPECT_EQ(width, 32);
    EXPECT_EQ(hotspotX, 8);
    EXPECT_EQ(hotspotY, 8);
}

} // namespace
