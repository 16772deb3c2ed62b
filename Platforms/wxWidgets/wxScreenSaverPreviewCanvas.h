#pragma once

#include <wx/evtloopsrc.h>
#include <wx/image.h>

#include "Platforms/Direct3D8/X11ErrorWatch.h"

#include <X11/Xlib.h>

#include <memory>

namespace Zobrel::wxWidgets {

// The screen saver's preview: a child window of the host's X11 window, on a
// connection of its own watched by the wxWidgets event loop, showing the
// preview image stretched over it. When the host goes away (its windows are
// destroyed) the program's main loop ends.
class wxScreenSaverPreviewCanvas final : public wxEventLoopSourceHandler {
public:
    // Null when there is no display or `hostWindow` names no window.
    static std::unique_ptr<wxScreenSaverPreviewCanvas> Open(unsigned long hostWindow, const wxImage& image);
    ~wxScreenSaverPreviewCanvas() override;

    void OnReadWaiting() override;
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override;

private:
    wxScreenSaverPreviewCanvas(Display* display, std::unique_ptr<Detail::X11ErrorWatch> watch, Window window,
                               const wxImage& image);
    void Draw();
    void Close();

    Display* display_;
    // Errors of the host's windows going away are the preview's own.
    std::unique_ptr<Detail::X11ErrorWatch> watch_;
    Window window_;
    wxImage image_;
    wxEventLoopSource* source_ = nullptr;
};

} // namespace Zobrel::wxWidgets
