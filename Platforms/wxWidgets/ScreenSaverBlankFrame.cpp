/*
 * Blanks every display for the screen saver: CoverAllDisplays makes one full-screen black frame
 * per display, and each frame hides the pointer and sends its mouse and key events to OnInput,
 * which ends the application on the second input seen across all frames.
 */
#include "Platforms/wxWidgets/ScreenSaverBlankFrame.h"

#include "Common/App/Application.h"

#include <wx/cursor.h>
#include <wx/display.h>
#include <wx/image.h>

namespace Zobrel::wxWidgets {

namespace {

    // Shared by every blank frame.
    bool FirstInputPending = true;

} // namespace

wxCursor MakeInvisibleCursor()
{
    wxImage image(8, 8);
    image.SetRGB(wxRect(0, 0, 8, 8), 255, 255, 255);
    // Masking the very colour every pixel holds leaves none of them visible.
    image.SetMaskColour(255, 255, 255);
    return wxCursor(image);
}

void ScreenSaverBlankFrame::CoverAllDisplays()
{
    for (unsigned index = 0; index < wxDisplay::GetCount(); ++index) {
        const wxRect geometry = wxDisplay(index).GetGeometry();
        // The frame is not kept here; wxWidgets owns its top-level windows.
        new ScreenSaverBlankFrame(geometry.GetPosition(), geometry.GetSize());
    }
}

ScreenSaverBlankFrame::ScreenSaverBlankFrame(const wxPoint& position, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, "Blank", position, size, 0, "frame")
{
    ShowFullScreen(true, wxFULLSCREEN_ALL);
    SetBackgroundColour(wxColour("BLACK"));
    ClearBackground();
    SetCursor(MakeInvisibleCursor());
    // The wheel is not among these events, so turning it never counts as input.
    for (const auto& type : { wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN,
                              wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK })
        Bind(type, &ScreenSaverBlankFrame::OnMouse, this);
    for (const auto& type : { wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR })
        Bind(type, &ScreenSaverBlankFrame::OnKey, this);
}

void ScreenSaverBlankFrame::OnMouse(wxMouseEvent&)
{
    OnInput();
}

void ScreenSaverBlankFrame::OnKey(wxKeyEvent&)
{
    OnInput();
}

void ScreenSaverBlankFrame::OnInput()
{
    // One flag for all frames: only a single event is ignored, whichever display it comes from.
    if (FirstInputPending) {
        FirstInputPending = false;
        return;
    }
    Application::GetInstance()->Terminate();
}

} // namespace Zobrel::wxWidgets
