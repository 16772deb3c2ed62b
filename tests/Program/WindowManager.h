#pragma once

#include "tests/support/TempDir.h"

#include <sys/types.h>

namespace VandrilTest {

class XvfbServer;

// openbox managing the server's screen, as a player's desktop would. It runs
// with a HOME of its own, so no user configuration reaches it, and is ready
// once it announces full-screen support on the root window. Ended on
// destruction.
class WindowManager {
public:
    explicit WindowManager(const XvfbServer& server);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    TempDir home_;
    pid_t pid_ = -1;
};

} // namespace VandrilTest
