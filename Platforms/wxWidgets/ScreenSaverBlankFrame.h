#pragma once

#include <wx/cursor.h>
#include <wx/frame.h>

namespace Zobrel::wxWidgets {

// A black frame over one whole display while the screen saver runs. The
// first input event any of them sees is ignored (the pointer settling); the
// next ends the program.
class ScreenSaverBlankFrame final : public wxFrame {
public:
    // One frame per display, in display order. They go with the process.
    static void CoverAllDisplays();

    ScreenSaverBlankFrame(const wxPoint& position, const wxSize& size);

private:
    void OnMouse(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnInput();
};

// An 8 x 8 cursor with every pixel transparent.
wxCursor MakeInvisibleCursor();

} // namespace Zobrel::wxWidgets
