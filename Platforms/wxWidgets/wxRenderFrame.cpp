#include "Platforms/wxWidgets/wxRenderFrame.h"

#include "Platforms/Direct3D8/X11Connection.h"

#include <wx/utils.h>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <dlfcn.h>

namespace Zobrel::wxWidgets {

namespace {

    // The server lifts a suspension when the connection that asked for it
    // closes, so the suspending connection stays open for the process: the
    // toolkit's own X connection, which also spares the window's first
    // showing the round trips of opening another. A toolkit on another
    // display system gets one of our own.
    Display* GetX11Display()
    {
        static Display* display = [] {
            const wxDisplayInfo toolkit = wxGetDisplayInfo();
            return toolkit.type == wxDisplayX11 && toolkit.dpy ? static_cast<Display*>(toolkit.dpy)
                                                               : Detail::OpenDisplay();
        }();
        return display;
    }

    void SuspendScreenSaver(bool suspend)
    {
        Display* display = GetX11Display();
        int eventBase = 0;
        int errorBase = 0;
        if (!display || !XScreenSaverQueryExtension(display, &eventBase, &errorBase))
            return;
        XScreenSaverSuspend(display, suspend ? True : False);
        XFlush(display);
    }

} // namespace

wxRenderFrame::wxRenderFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                             const wxSize& size, long style, const wxString& name)
    : wxFrame(parent, id, title, position, size, style, name)
{
}

wxRenderFrame::~wxRenderFrame()
{
    KeepDisplayAwake(false);
}

void wxRenderFrame::KeepDisplayAwake(bool awake)
{
    // The server counts suspensions per client, so each change is made once.
    if (awake == displayKeptAwake_)
        return;
    displayKeptAwake_ = awake;
    SuspendScreenSaver(awake);
}

void wxRenderFrame::SetResizable(bool resizable)
{
    // wxWidgets decides at creation whether a frame can be resized and keeps
    // a frame without a resize border at its size; GTK, which it has loaded,
    // can lift that later.
    using SetResizableFunction = void (*)(void* window, int resizable);
    static const auto setResizable
        = reinterpret_cast<SetResizableFunction>(dlsym(RTLD_DEFAULT, "gtk_window_set_resizable"));
    if (setResizable && GetHandle())
        setResizable(GetHandle(), resizable ? 1 : 0);
}

} // namespace Zobrel::wxWidgets
