// Preloaded into the program: a window's OpenGL context is asked for as an
// indirect one, which an X server without indirect GLX (Xvfb's and Xorg's
// default) refuses with an X error, as it does when a software driver short
// of memory falls back to one.
#include <GL/glx.h>
#include <dlfcn.h>

extern "C" GLXContext glXCreateContext(Display* display, XVisualInfo* visual, GLXContext share, Bool)
{
    using Create = GLXContext (*)(Display*, XVisualInfo*, GLXContext, Bool);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "glXCreateContext"));
    return real(display, visual, share, False);
}
