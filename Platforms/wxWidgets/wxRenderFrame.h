#pragma once

#include <wx/frame.h>

namespace Zobrel::wxWidgets {

// The render window's top-level frame. While the game is active it keeps the
// display awake: the X screen saver and display power-down are suspended.
class wxRenderFrame final : public wxFrame {
public:
    wxRenderFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                  const wxSize& size, long style, const wxString& name);
    ~wxRenderFrame() override;

    void KeepDisplayAwake(bool awake);
    // Whether the window manager may give the frame another size, as it must
    // to make it full screen.
    void SetResizable(bool resizable);

private:
    bool displayKeptAwake_ = false;
};

} // namespace Zobrel::wxWidgets
