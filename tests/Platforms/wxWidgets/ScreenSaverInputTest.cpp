/*
 * Checks how the screen-saver mode ends on user input, using a wxWidgets application and render
 * window built on the recording Direct3D implementation. SetUp turns screen-saver mode on and
 * creates the application and window singletons. Each test then hands made-up mouse or key events
 * straight to a window's event handler and reads the application's terminated flag. TearDown
 * undoes the setup in reverse order and puts the OpenGL implementation back for later tests.
 */
#include "Platforms/wxWidgets/Application.h"

#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxCanvas.h"
#include "Platforms/Direct3D8/Direct3D8.h"
#include "Platforms/wxWidgets/LaunchMode.h"
#include "Platforms/wxWidgets/RenderWindow.h"
#include "Platforms/wxWidgets/ScreenSaverBlankFrame.h"
#include "Platforms/wxWidgets/wxDxCanvas.h"
#include "Platforms/wxWidgets/wxRenderFrame.h"

#include "tests/Platforms/wxWidgets/GuiApplication.h"

#include <gtest/gtest.h>

namespace {

using namespace Zobrel;
using ApplicationHolder = SubSystemSingleton<Zobrel::Application, wxWidgets::Application>;
using WindowHolder = SubSystemSingleton<Zobrel::RenderWindow, wxWidgets::RenderWindow>;

// The screen saver ends on user input: the render window and the blank
// frames each pass over the first mouse event (the pointer settling).
class ScreenSaverInputTest : public VandrilTest::GuiTest {
protected:
    void SetUp() override
    {
        VandrilTest::GuiTest::SetUp();
        // When the base setup skips the test, no screen-saver mode or singletons are set up.
        if (IsSkipped())
            return;
        SelectDirect3DImplementation(Direct3DImplementation::Recording);
        wxWidgets::SetScreenSaverMode(true);
        ApplicationHolder::Create();
        WindowHolder::Create();
    }

    void TearDown() override
    {
        if (!VandrilTest::GuiApplication::IsStarted())
            return;
        Window()->GetFrame()->Destroy();
        // Yield gives wxWidgets a turn to act on the frame's deferred Destroy before the window
        // holder that owns it goes away.
        wxTheApp->Yield();
        WindowHolder::Destroy();
        ApplicationHolder::Destroy();
        wxWidgets::SetCurrentCanvas(nullptr);
        wxWidgets::SetScreenSaverMode(false);
        SelectDirect3DImplementation(Direct3DImplementation::OpenGL);
    }

    static wxWidgets::RenderWindow* Window()
    {
        return static_cast<wxWidgets::RenderWindow*>(Zobrel::RenderWindow::GetInstance());
    }
    static bool Terminated()
    {
        return static_cast<wxWidgets::Application*>(Zobrel::Application::GetInstance())->IsTerminated();
    }
    // Runs the event synchronously through the window's handler chain, as if the toolkit had
    // delivered it. The event object is set first so handlers can tell which window it came from.
    static void Send(wxWindow* window, wxEvent&& event)
    {
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }
};

// The first motion counts as the pointer settling, so only the second motion ends the run.
TEST_F(ScreenSaverInputTest, RenderWindowEndsOnTheSecondMouseEvent)
{
    wxWindow* canvas = Window()->GetCanvas();
    Send(canvas, wxMouseEvent(wxEVT_MOTION));
    EXPECT_FALSE(Terminated());
    Send(canvas, wxMouseEvent(wxEVT_MOTION));
    EXPECT_TRUE(Terminated());
}

TEST_F(ScreenSaverInputTest, RenderWindowEndsOnTheFirstKey)
{
    Send(Window()->GetCanvas(), wxKeyEvent(wxEVT_KEY_DOWN));
    EXPECT_TRUE(Terminated());
}

// The pass-over is shared by all frames: the key sent to the first frame uses it up, so the second
// frame's click ends the run even though it is that frame's first input.
TEST_F(ScreenSaverInputTest, BlankFramesIgnoreOnlyTheFirstInputOfAll)
{
    auto* first = new wxWidgets::ScreenSaverBlankFrame(wxPoint(0, 0), wxSize(64, 64));
    auto* second = new wxWidgets::ScreenSaverBlankFrame(wxPoint(64, 0), wxSize(64, 64));
    Send(first, wxKeyEvent(wxEVT_KEY_DOWN));
    EXPECT_FALSE(Terminated());
    Send(second, wxMouseEvent(wxEVT_LEFT_DOWN));
    EXPECT_TRUE(Terminated());
    first->Destroy();
    second->Destroy();
}

} // namespace
