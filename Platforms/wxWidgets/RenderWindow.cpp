#include "Platforms/wxWidgets/RenderWindow.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Platforms/wxWidgets/Application.h"
#include "Platforms/wxWidgets/CursorImage.h"
#include "Platforms/wxWidgets/ImageHandlers.h"
#include "Platforms/wxWidgets/InputSystem.h"
#include "Platforms/wxWidgets/Joystick.h"
#include "Platforms/wxWidgets/Keyboard.h"
#include "Platforms/wxWidgets/LaunchMode.h"
#include "Platforms/wxWidgets/Mouse.h"
#include "Platforms/wxWidgets/ProgramIcon.h"
#include "Platforms/wxWidgets/ScreenSaverBlankFrame.h"
#include "Platforms/wxWidgets/StartupTimeline.h"
#include "Platforms/wxWidgets/wxDxCanvas.h"
#include "Platforms/wxWidgets/wxRenderFrame.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/mstream.h>

namespace Zobrel {

RenderWindow* RenderWindow::GetInstance()
{
    return SubSystemSingleton<RenderWindow, wxWidgets::RenderWindow>::Instance();
}

} // namespace Zobrel

namespace Zobrel::wxWidgets {

namespace {

    // The first mouse event of a screen saver is the pointer settling, not
    // the user.
    bool FirstMouseEventPending = true;

    constexpr long FRAME_STYLE = wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxCAPTION | wxCLIP_CHILDREN;

    // The running application, or null before start-up made it, after
    // shut-down, after a fatal error and once it was told to end.
    Application* RunningApplication()
    {
        if (FatalErrorRaised || !ApplicationExists())
            return nullptr;
        auto* application = static_cast<Application*>(Zobrel::Application::GetInstance());
        return application->IsTerminated() ? nullptr : application;
    }

    // The desktop device of the type, or null while no input system exists
    // (before start-up and after shut-down) or it has no such device.
    template <typename Device> Device* FindDesktopDevice(const char* type)
    {
        if (!SubSystemSingleton<Zobrel::InputSystem, InputSystem>::Exists())
            return nullptr;
        return dynamic_cast<Device*>(Zobrel::InputSystem::GetInstance()->FindDevice(type, 0));
    }

} // namespace

RenderWindow::RenderWindow()
{
    frame_ = new wxRenderFrame(nullptr, wxID_ANY, "RenderWindow", wxDefaultPosition, wxDefaultSize, FRAME_STYLE,
                               "frame");
    canvas_ = new wxDxCanvas(frame_, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "Canvas");
    SetCurrentCanvas(canvas_);

    canvas_->Bind(wxEVT_IDLE, &RenderWindow::OnIdle, this);
    canvas_->Bind(wxEVT_PAINT, &RenderWindow::OnPaint, this);
    for (const auto& type : { wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN,
                              wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOUSEWHEEL })
        canvas_->Bind(type, &RenderWindow::OnMouse, this);
    for (const auto& type : { wxEVT_JOY_BUTTON_DOWN, wxEVT_JOY_BUTTON_UP, wxEVT_JOY_MOVE, wxEVT_JOY_ZMOVE })
        canvas_->Bind(type, &RenderWindow::OnJoystick, this);
    for (const auto& type : { wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR })
        canvas_->Bind(type, &RenderWindow::OnKey, this);
    frame_->Bind(wxEVT_CLOSE_WINDOW, &RenderWindow::OnClose, this);
    frame_->Bind(wxEVT_ERASE_BACKGROUND, &RenderWindow::KeepFullScreen, this);
    frame_->Bind(wxEVT_ACTIVATE, &RenderWindow::OnActivate, this);
    frame_->Bind(wxEVT_SIZE, &RenderWindow::KeepCentred, this);

    if (Joystick* joystick = FindDesktopDevice<Joystick>("JOYSTICK"))
        joystick->SetCaptureWindow(canvas_);

    if (IsScreenSaverMode())
        SetInvisibleCursor();
}

void RenderWindow::SetTitle(const std::string& text)
{
    frame_->SetTitle(wxString::FromUTF8(text));
}

void RenderWindow::SetSize(int width, int height, bool fullscreen)
{
    if (fullscreen) {
        EnterFullScreen();
        return;
    }
    LeaveFullScreen();
    // A client area has at least one pixel each way: a window of no size
    // cannot be focused, and an unfocused window runs no frames, for good.
    // A width or height below one keeps the window's own, as the platform
    // library does for its default size.
    canvas_->SetSize(width >= 1 ? width : wxDefaultCoord, height >= 1 ? height : wxDefaultCoord);
    frame_->SetClientSize(canvas_->GetSize());
    frame_->Centre(wxBOTH);
}

void RenderWindow::EnterFullScreen()
{
    const int display = wxDisplay::GetFromWindow(frame_);
    fullScreenArea_ = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetGeometry();
    // A frame that keeps its size would stay a window under a window manager
    // that grants full screen.
    frame_->SetResizable(true);
    frame_->ShowFullScreen(true, wxFULLSCREEN_ALL);
    // Without a window manager the platform library moves the frame away
    // from the display's origin by as much as it stood from it; a window
    // manager places full-screen frames itself and ignores this.
    frame_->SetSize(fullScreenArea_);
}

void RenderWindow::LeaveFullScreen()
{
    frame_->ShowFullScreen(false, wxFULLSCREEN_ALL);
    frame_->SetResizable(false);
}

void RenderWindow::SetCursor(const std::string& image, int hotspotX, int hotspotY)
{
    if (IsScreenSaverMode()) {
        SetInvisibleCursor();
        return;
    }
    canvas_->SetCursor(CursorImage::Make(image, hotspotX, hotspotY));
}

void RenderWindow::SetInvisibleCursor()
{
    canvas_->SetCursor(MakeInvisibleCursor());
}

IntVector2 RenderWindow::GetClientSize()
{
    // The frame takes the display's size only once the X server or the window
    // manager has carried out the switch, after the caller has gone on; the
    // drawing area of a full-screen window is the display from the start.
    const wxSize size = frame_->IsFullScreen() ? fullScreenArea_.GetSize() : frame_->GetClientSize();
    return IntVector2(size.GetWidth(), size.GetHeight());
}

void* RenderWindow::GetNativeHandle()
{
    return frame_->GetHandle();
}

void RenderWindow::Show()
{
    SetIcon();
    // Centring a full-screen frame would go by the window size it had.
    if (!frame_->IsFullScreen())
        frame_->Centre(wxBOTH);
    frame_->Show();
    frame_->KeepDisplayAwake(ApplicationExists() && Zobrel::Application::GetInstance()->IsActive());
}

void RenderWindow::SetIcon()
{
    const Detail::EmbeddedBytes bytes = GetProgramIcon();
    wxMemoryInputStream stream(bytes.data, bytes.size);
    EnsurePngImageHandler();
    wxImage image;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG))
        return;
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    frame_->SetIcon(icon);
}

bool RenderWindow::IsFullScreen()
{
    return frame_->IsFullScreen();
}

void RenderWindow::Iconize()
{
    frame_->Iconize();
}

void RenderWindow::RenderFrame()
{
    Application* application = RunningApplication();
    if (!application || !application->IsInitialized() || !canvas_->CheckDevice())
        return;
    application->Render();
    canvas_->Present();
    MarkFirstFrameFinished();
}

void RenderWindow::OnIdle(wxIdleEvent& event)
{
    if (Application* application = RunningApplication()) {
        while (!application->GetFrameTimer().WaitForNextFrame()) {
        }
        UpdateMousePosition();
        application->ProcessInput();
        application->Update();
        // GTK paces paint events to the display; drawing here lets the frame
        // timer alone set the rate. Paint events still draw after exposes.
        RenderFrame();
        event.RequestMore();
    }
    event.Skip();
}

void RenderWindow::UpdateMousePosition()
{
    Mouse* mouse = FindDesktopDevice<Mouse>("MOUSE");
    if (!mouse)
        return;
    const wxPoint client = canvas_->ScreenToClient(wxGetMousePosition());
    mouse->SetPosition(client.x, client.y);
}

void RenderWindow::ReleaseHeldInput()
{
    if (Mouse* mouse = FindDesktopDevice<Mouse>("MOUSE"))
        mouse->ReleaseHeldButtons();
    if (Keyboard* keyboard = FindDesktopDevice<Keyboard>("KEYBOARD"))
        keyboard->ReleaseHeldButtons();
}

void RenderWindow::PauseInput(bool paused)
{
    if (Mouse* mouse = FindDesktopDevice<Mouse>("MOUSE"))
        mouse->SetPaused(paused);
    if (Keyboard* keyboard = FindDesktopDevice<Keyboard>("KEYBOARD"))
        keyboard->SetPaused(paused);
    if (Joystick* joystick = FindDesktopDevice<Joystick>("JOYSTICK"))
        joystick->SetPaused(paused);
}

void RenderWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC context(canvas_);
    RenderFrame();
}

void RenderWindow::OnMouse(wxMouseEvent& event)
{
    if (IsScreenSaverMode()) {
        if (!FirstMouseEventPending && ApplicationExists())
            Zobrel::Application::GetInstance()->Terminate();
        FirstMouseEventPending = false;
    }
    event.Skip();
    if (Mouse* mouse = FindDesktopDevice<Mouse>("MOUSE"))
        mouse->OnMouseEvent(event);
}

void RenderWindow::OnKey(wxKeyEvent& event)
{
    if (IsScreenSaverMode() && ApplicationExists())
        Zobrel::Application::GetInstance()->Terminate();
    event.Skip();
    if (Keyboard* keyboard = FindDesktopDevice<Keyboard>("KEYBOARD"))
        keyboard->OnKeyEvent(event);
}

void RenderWindow::OnJoystick(wxJoystickEvent& event)
{
    event.Skip();
    if (Joystick* joystick = FindDesktopDevice<Joystick>("JOYSTICK"))
        joystick->OnJoystickEvent(event);
}

void RenderWindow::OnClose(wxCloseEvent&)
{
    // Not skipped: the window stays open and the game decides what happens.
    if (ApplicationExists())
        Zobrel::Application::GetInstance()->OnWindowClose();
}

void RenderWindow::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    // Whatever is let go while another window has the focus is never
    // reported here.
    if (!event.GetActive())
        ReleaseHeldInput();
    if (!ApplicationExists())
        return;
    Zobrel::Application* application = Zobrel::Application::GetInstance();
    if (event.GetActive()) {
        if (frame_->IsIconized())
            return;
        application->OnGainFocus();
    } else {
        application->OnLoseFocus();
    }
    // The paused game processes no input; none may wait for its return.
    PauseInput(!application->IsActive());
    frame_->KeepDisplayAwake(application->IsActive());
}

void RenderWindow::KeepFullScreen(wxEraseEvent& event)
{
    event.Skip();
    if (frame_->IsFullScreen()) {
        frame_->Raise();
        frame_->Maximize();
    }
}

void RenderWindow::KeepCentred(wxSizeEvent& event)
{
    event.Skip();
    // A window manager tells the frame's decorations only after the frame
    // was centred without them, and again after it leaves full screen; the
    // size changes then, and the window is centred once more.
    if (!frame_->IsFullScreen() && !frame_->IsIconized())
        frame_->Centre(wxBOTH);
}

} // namespace Zobrel::wxWidgets
