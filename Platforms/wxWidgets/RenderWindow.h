#pragma once

#include "Common/App/RenderWindow.h"

#include <wx/event.h>
#include <wx/gdicmn.h>

class wxActivateEvent;
class wxCloseEvent;
class wxEraseEvent;
class wxIdleEvent;
class wxJoystickEvent;
class wxKeyEvent;
class wxMouseEvent;
class wxPaintEvent;
class wxSizeEvent;

namespace Zobrel::wxWidgets {

class wxDxCanvas;
class wxRenderFrame;

// The render window on a wxWidgets frame whose only child is the Direct3D
// canvas. Its handlers drive the program: each idle event of the canvas runs
// one frame, paint events draw, and the frame's close and activation events
// reach the application.
class RenderWindow : public Zobrel::RenderWindow, public wxEvtHandler {
public:
    RenderWindow();
    // The frame and the canvas belong to wxWidgets and are not deleted here.
    ~RenderWindow() override = default;

    void SetTitle(const std::string& text) override;
    void SetSize(int width, int height, bool fullscreen) override;
    void SetCursor(const std::string& image, int hotspotX, int hotspotY) override;
    IntVector2 GetClientSize() override;
    void* GetNativeHandle() override;
    void Show() override;
    bool IsFullScreen() override;
    void Iconize() override;

    wxRenderFrame* GetFrame() const { return frame_; }
    wxDxCanvas* GetCanvas() const { return canvas_; }

private:
    void SetIcon();
    void EnterFullScreen();
    void LeaveFullScreen();
    void SetInvisibleCursor();
    // Draws and presents one frame when the application can draw.
    void RenderFrame();
    // The pointer, in canvas pixels, into the desktop mouse device.
    void UpdateMousePosition();
    // Lets go of the keys and buttons the desktop devices hold.
    void ReleaseHeldInput();
    void PauseInput(bool paused);

    void OnIdle(wxIdleEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnJoystick(wxJoystickEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnActivate(wxActivateEvent& event);
    void KeepFullScreen(wxEraseEvent& event);
    void KeepCentred(wxSizeEvent& event);

    wxRenderFrame* frame_ = nullptr;
    wxDxCanvas* canvas_ = nullptr;
    // The display the frame covers while it is full screen.
    wxRect fullScreenArea_;
};

} // namespace Zobrel::wxWidgets
