/*
 * Intercepts open and open64 so that opening either joystick node path opens the file named by
 * VANDRIL_TEST_JOYSTICK_NODE instead, and counts each such open. Other paths, and all opens while
 * the variable is unset, go to the next open in link order unchanged.
 */
#include "tests/Platforms/wxWidgets/JoystickFifo/JoystickNodeInterposer.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

// Atomic, so the count can be raised and read from any thread without a lock.
std::atomic<int> nodeOpens { 0 };

using OpenFunction = int (*)(const char*, int, ...);

bool IsJoystickNode(const char* path)
{
    return path && (std::strcmp(path, "/dev/input/js0") == 0 || std::strcmp(path, "/dev/js0") == 0);
}

int Open(const char* path, int flags, mode_t mode)
{
    // On 64-bit Linux open and open64 are one function.
    static OpenFunction next = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
    // The variable is read on every call, so setting or clearing it takes effect at the next open.
    const char* replacement = std::getenv("VANDRIL_TEST_JOYSTICK_NODE");
    if (replacement && IsJoystickNode(path)) {
        ++nodeOpens;
        // An empty variable still counts the open, then reports the node as missing.
        if (!*replacement) {
            errno = ENOENT;
            return -1;
        }
        path = replacement;
    }
    return next(path, flags, mode);
}

} // namespace

extern "C" {

int VandrilJoystickNodeOpens() { return nodeOpens.load(); }

int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    // A mode argument is passed only when O_CREAT or O_TMPFILE asks for one. It is read as int
    // because a variadic mode_t is promoted.
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    return Open(path, flags, mode);
}

int open64(const char* path, int flags, ...) __attribute__((alias("open")));
}
