/*
 * Opens a plain X window with a double-buffered RGBA visual and its own OpenGL context, and tears
 * them down in reverse order. Construction stops at the first failing step and leaves a message in
 * error_. Valid reports only whether the context exists, and MakeContextCurrent and PresentFrame
 * do nothing until it does.
 */
#include "Platforms/Direct3D8/GlxWindow.h"

#include "Platforms/Direct3D8/X11Connection.h"

#include <GL/glx.h>

namespace Zobrel {

// Defined only here, so users of the header never see the X11 or GLX types.
struct GlxWindow::Handles {
    Display* display = nullptr;
    Window window = 0;
    Colormap colormap = 0;
    GLXContext context = nullptr;
};

GlxWindow::GlxWindow(int width, int height)
    : handles_(std::make_unique<Handles>())
    , width_(width)
    , height_(height)
{
    Handles& h = *handles_;
    h.display = Detail::OpenDisplay();
    if (!h.display) {
        error_ = "cannot open the X display";
        return;
    }
    // Asks for 8 bits per colour channel, a 16-bit depth buffer and an 8-bit stencil buffer,
    // double-buffered; the list ends with None.
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                        GLX_DEPTH_SIZE, 16, GLX_STENCIL_SIZE, 8, None};
    XVisualInfo* visual = glXChooseVisual(h.display, DefaultScreen(h.display), attributes);
    if (!visual) {
        error_ = "no OpenGL visual";
        return;
    }
    const Window root = RootWindow(h.display, visual->screen);
    // The window is given a colormap made for the chosen visual, which may differ from the root
    // window's visual.
    h.colormap = XCreateColormap(h.display, root, visual->visual, AllocNone);
    XSetWindowAttributes windowAttributes{};
    windowAttributes.colormap = h.colormap;
    windowAttributes.border_pixel = 0;
    h.window = XCreateWindow(h.display, root, 0, 0, unsigned(width), unsigned(height), 0, visual->depth,
                             InputOutput, visual->visual, CWColormap | CWBorderPixel, &windowAttributes);
    XMapWindow(h.display, h.window);
    // XSync makes the server carry out the create and map requests before the context is made.
    XSync(h.display, False);
    // True requests direct rendering. The visual info is freed right after, since only the context
    // creation needed it.
    h.context = glXCreateContext(h.display, visual, nullptr, True);
    XFree(visual);
    if (!h.context)
        error_ = "cannot create an OpenGL context";
}

GlxWindow::~GlxWindow()
{
    // Devices must stop before the context goes.
    DetachAll();
    Handles& h = *handles_;
    // When the display never opened, none of the other handles were created either.
    if (!h.display)
        return;
    if (h.context) {
        // The context is released from this thread first if it is current here, so it is not
        // destroyed while bound.
        if (glXGetCurrentContext() == h.context)
            glXMakeCurrent(h.display, None, nullptr);
        glXDestroyContext(h.display, h.context);
    }
    if (h.window)
        XDestroyWindow(h.display, h.window);
    if (h.colormap)
        XFreeColormap(h.display, h.colormap);
    XCloseDisplay(h.display);
}

bool GlxWindow::Valid() const { return handles_->context != nullptr; }

bool GlxWindow::MakeContextCurrent()
{
    return Valid() && glXMakeCurrent(handles_->display, handles_->window, handles_->context);
}

void GlxWindow::PresentFrame()
{
    if (Valid())
        glXSwapBuffers(handles_->display, handles_->window);
}

void GlxWindow::GetDrawableSize(int& width, int& height) const
{
    // Reports the size given at construction; nothing here updates it.
    width = width_;
    height = height_;
}

} // namespace Zobrel
