/*
 * Draws a still image, stretched to fit, into a child of a window given by a screen-saver host,
 * over an X connection of its own. Open creates the child window and hands the connection's
 * descriptor to the wx event loop. If the host window cannot be read or any X error is seen, Open
 * returns null with everything closed. The event loop then calls OnReadWaiting, which redraws on
 * the last Expose of a series and ends the main loop when the child is destroyed; an exception on
 * the descriptor also ends it. The destructor removes the event source before closing the
 * connection.
 */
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

    std::uint32_t PackChannel(unsigned char value, unsigned long mask)
    {
        if (!mask)
            return 0;
        // For example, a 5-bit mask 0xF800 gives a shift of 11 and 5 bits, so 0xFF becomes 0xFF >>
        // 3 = 0x1F, then 0x1F << 11 = 0xF800. An 8-bit mask 0xFF0000 simply moves the value up 16
        // bits.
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
    // The host may destroy its window at any moment; errors on the preview's
    // own connection are then expected and must not end the process.
    auto watch = std::make_unique<Detail::X11ErrorWatch>(display);
    // Called on each failure before the canvas exists. The watch goes before the connection it
    // watches, the same order the destructor uses.
    auto giveUp = [&watch, display] {
        watch.reset();
        XCloseDisplay(display);
        return nullptr;
    };

    XWindowAttributes host {};
    if (!XGetWindowAttributes(display, Window(hostWindow), &host) || !watch->FirstError().empty())
        return giveUp();
    const int screen = DefaultScreen(display);
    // The host's size is clamped to at least 1×1, since X rejects a window with zero width or
    // height.
    const Window window = XCreateSimpleWindow(display, Window(hostWindow), 0, 0, unsigned(std::max(host.width, 1)),
                                              unsigned(std::max(host.height, 1)), 0, BlackPixel(display, screen),
                                              BlackPixel(display, screen));
    XStoreName(display, window, "panel");
    XSelectInput(display, window, ExposureMask | StructureNotifyMask);
    XMapWindow(display, window);
    if (!watch->FirstError().empty())
        return giveUp();
    std::unique_ptr<wxScreenSaverPreviewCanvas> canvas(
        new wxScreenSaverPreviewCanvas(display, std::move(watch), window, image));
    canvas->source_ = wxEventLoopBase::AddSourceForFD(ConnectionNumber(display), canvas.get(),
                                                      wxEVENT_SOURCE_INPUT | wxEVENT_SOURCE_EXCEPTION);
    // Events that arrived while the window was made are already queued.
    canvas->OnReadWaiting();
    return canvas;
}

wxScreenSaverPreviewCanvas::wxScreenSaverPreviewCanvas(Display* display,
                                                       std::unique_ptr<Detail::X11ErrorWatch> watch, Window window,
                                                       const wxImage& image)
    : display_(display)
    , watch_(std::move(watch))
    , window_(window)
    , image_(image)
{
}

wxScreenSaverPreviewCanvas::~wxScreenSaverPreviewCanvas()
{
    delete source_;
    watch_.reset();
    XCloseDisplay(display_);
}

void wxScreenSaverPreviewCanvas::OnReadWaiting()
{
    while (display_ && XPending(display_)) {
        XEvent event {};
        XNextEvent(display_, &event);
        // A count of 0 marks the last Expose of a series, so one full redraw covers every damaged
        // area.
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
    // The image is stretched to the window's exact size, ignoring its aspect ratio. Its data is
    // packed RGB at three bytes per pixel, hence the step of 3 below.
    const wxImage stretched = image_.Scale(width, height);
    const unsigned char* rgb = stretched.GetData();
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < pixels.size(); ++i, rgb += 3) {
        pixels[i] = PackChannel(rgb[0], visual->red_mask) | PackChannel(rgb[1], visual->green_mask)
            | PackChannel(rgb[2], visual->blue_mask);
    }
    // With 32-bit pixels and a row length of 0, Xlib computes rows of `width` words each, which
    // matches the vector's layout.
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
    // XPutImage only queues the request; flushing sends it at once instead of waiting for later
    // traffic on this connection.
    XFlush(display_);
}

} // namespace Zobrel::wxWidgets
