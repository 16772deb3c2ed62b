#pragma once

#include <X11/Xlib.h>

#include <string>
#include <sys/types.h>

namespace VandrilTest {

// An X server of the test's own, started with -displayfd so that the test
// knows when it is ready and which display it took. Stopped on destruction.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N"
    const std::string& DisplayName() const { return displayName_; }
    // The test's own connection.
    Display* Connection() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string displayName_;
    Display* display_ = nullptr;
};

} // namespace VandrilTest
