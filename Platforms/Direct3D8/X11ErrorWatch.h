#pragma once

#include <X11/Xlib.h>

#include <string>

namespace Zobrel::Detail {

// While it lives, the X errors of requests on one connection are noted
// instead of handled: the handler otherwise in place (Xlib's, or the
// toolkit's for its own connection) ends the process at the first error, and
// an OpenGL driver that cannot make a context may say so with one. One watch
// per connection at a time; watches of different connections may live at
// once, on any thread. The connection must outlive its watch.
class X11ErrorWatch {
public:
    explicit X11ErrorWatch(Display* display);
    // Errors that come back for requests sent while the watch lived are
    // still its own.
    ~X11ErrorWatch();
    X11ErrorWatch(const X11ErrorWatch&) = delete;
    X11ErrorWatch& operator=(const X11ErrorWatch&) = delete;

    // Once the server has answered every request sent so far: the first
    // error since the watch began, named with its request ("BadValue
    // (integer parameter out of range for operation), request GLX 3"), or
    // empty when there was none.
    std::string FirstError() const;

private:
    Display* display_;
};

} // namespace Zobrel::Detail
