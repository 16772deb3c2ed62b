#include "Platforms/wxWidgets/wxScreenSaverPreviewCanvas.h"

#include "Platforms/Direct3D8/X11Connection.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace Zobrel::wxWidgets {

namespace {

    // The host may destroy its window at any moment; errors on the preview's
    // own connection are then expected and must not end the process the way
    // the default handler would.
    Display* PreviewDisplay = nullptr;
    bool PreviewErrorSeen = false;
    XErrorHandler OtherErrorHandler = nullptr;

    int OnXError(Display* display, XErrorEvent* error)
    {
        if (display == PreviewDisplay) {
            PreviewErrorSeen = true;
            return 0;
        }
        return OtherErrorHandler ? OtherErrorHandler(display, error) : 0;
    }

    std::uint32_t PackChannel(unsigned char value, unsigned long mask)
    {
        if (!mask)
            return 0;
        const int shift = std::countr_zero(mask);
        const int bits = std::popcount(mask);
        return (std::uint32_t(value >> (8 - std::min(bits, 8))) << shift) & mask;
    }

} // namespace

std::unique_ptr<wxScreenSaverPreviewCanvas> wxScreenSaverPreviewCanvas::Open(unsigned long hostWindow,
                                                                             const wxImage& image)
{
    Display* display = Detail::OpenDisplay();
    if (!display)
        return nullptr;
    PreviewDisplay = display;
    PreviewErrorSeen = false;
    OtherErrorHandler = XSetErrorHandler(&OnXError);

    XWindowAttributes host {};
    const bool hostExists = XGetWindowAttributes(display, Window(hostWindow), &host) && !PreviewErrorSeen;
    if (!hostExists) {
        XCloseDisplay(display);
        PreviewDisplay = nullptr;
        return nullptr;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, Window(hostWindow), 0, 0, unsigned(std::max(host.width, 1)),
                                              unsigned(std::max(host.height, 1)), 0, BlackPixel(display, screen),
                                              BlackPixel(display, screen));
    XStoreName(display, window, "panel");
    XSelectInput(display, window, ExposureMask | StructureNotifyMask);
    XMapWindow(display, window);
    XSync(display, False);
    if (PreviewErrorSeen) {
        XCloseDisplay(display);
        PreviewDisplay = nullptr;
        return nullptr;
    }
    std::unique_ptr<wxScreenSaverPreviewCanvas> canvas(new wxScreenSaverPreviewCanvas(display, window, image));
    canvas->source_ = wxEventLoopBase::AddSourceForFD(ConnectionNumber(display), canvas.get(),
                                                      wxEVENT_SOURCE_INPUT | wxEVENT_SOURCE_EXCEPTION);
    // Events that arrived while the window was made are already queued.
    canvas->OnReadWaiting();
    return canvas;
}

wxScreenSaverPreviewCanvas::wxScreenSaverPreviewCanvas(Display* display, Window window, const wxImage& image)
    : display_(display)
    , window_(window)
    , image_(image)
{
}

wxScreenSaverPreviewCanvas::~wxScreenSaverPreviewCanvas()
{
    delete source_;
    if (display_) {
        XCloseDisplay(display_);
        PreviewDisplay = nullptr;
    }
}

void wxScreenSaverPreviewCanvas::OnReadWaiting()
{
    while (display_ && XPending(display_)) {
        XEvent event {};
        XNextEvent(display_, &event);
        if (event.type == Expose && event.xexpose.count == 0)
            Draw();
        else if (event.type == DestroyNotify && event.xdestroywindow.window == window_)
            Close();
    }
}

void wxScreenSaverPreviewCanvas::OnExceptionWaiting()
{
    Close();
}

void wxScreenSaverPreviewCanvas::Close()
{
    if (wxTheApp)
        wxTheApp->ExitMainLoop();
}

void wxScreenSaverPreviewCanvas::Draw()
{
    XWindowAttributes attributes {};
    if (!image_.IsOk() || !XGetWindowAttributes(display_, window_, &attributes) || attributes.width <= 0
        || attributes.height <= 0)
        return;
    const Visual* visual = attributes.visual;
    // Pixels of 32 bits carry every true-colour depth up to 24.
    if (visual->c_class != TrueColor || attributes.depth > 24)
        return;

    const int width = attributes.width;
    const int height = attributes.height;
    const wxImage stretched = image_.Scale(width, height);
    const unsigned char* rgb = stretched.GetData();
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < pixels.size(); ++i, rgb += 3) {
        pixels[i] = PackChannel(rgb[0], visual->red_mask) | PackChannel(rgb[1], visual->green_mask)
            | PackChannel(rgb[2], visual->blue_mask);
    }
    XImage* ximage = XCreateImage(display_, attributes.visual, unsigned(attributes.depth), ZPixmap, 0,
                                  reinterpret_cast<char*>(pixels.data()), unsigned(width), unsigned(height), 32, 0);
    if (!ximage)
        return;
    // The words are in this machine's byte order; Xlib converts for the server.
    ximage->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    XPutImage(display_, window_, DefaultGC(display_, DefaultScreen(display_)), ximage, 0, 0, 0, 0, unsigned(width),
              unsigned(height));
    // The pixels belong to the vector, not to the image.
    ximage->data = nullptr;
    XDestroyImage(ximage);
    XFlush(display_);
}

} // namespace Zobrel::wxWidgets
