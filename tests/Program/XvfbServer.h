#pragma once

#include <X11/Xlib.h>

#include <string>
#include <sys/types.h>
#include <vector>

namespace VandrilTest {

// An X server of the test's own, started with -displayfd so that the test
// knows when it is ready and which display it took. Stopped on destruction.
class XvfbServer {
public:
    // Whether the server starts afresh each time its last client leaves, as
    // one without -noreset does (xvfb-run's, a plain "Xvfb :N"); the test
    // then keeps no connection of its own, so that its programs are alone.
    enum class Reset { Never, WhenTheLastClientLeaves };

    // `screen` is the size and depth of its one screen; `options` are further
    // server arguments ("-extension", "GLX" leaves OpenGL out).
    explicit XvfbServer(const std::string& screen = "1280x1024x24", const std::vector<std::string>& options = {},
        Reset reset = Reset::Never);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N"
    const std::string& DisplayName() const { return displayName_; }
    // The test's own connection (none for a server that resets).
    Display* Connection() const { return display_; }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string displayName_;
    Display* display_ = nullptr;
};

} // namespace VandrilTest
