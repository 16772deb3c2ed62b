#pragma once

// A network namespace of a process's own, for tests of what happens when a
// connection meets itself: with nothing listening, the system may pick the
// target port as the local one, and on loopback the socket then connects to
// itself. With one local port in the namespace's range, it always does.
// Making a namespace needs root.

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace VandrilTest {

// Moves the calling process into a new network namespace with its loopback
// up and `port` as its only local port for outgoing connections. Only system
// calls, so that a child forked from a program with threads may call it.
inline bool IsolateWithOnlyLocalPort(std::uint16_t port)
{
    if (::unshare(CLONE_NEWNET) != 0)
        return false;
    const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq loopback {};
    std::memcpy(loopback.ifr_name, "lo", 3);
    loopback.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
    const bool up = control >= 0 && ::ioctl(control, SIOCSIFFLAGS, &loopback) == 0;
    if (control >= 0)
        ::close(control);
    char range[16];
    const int length = std::snprintf(range, sizeof range, "%u %u", unsigned(port), unsigned(port));
    const int file = ::open("/proc/sys/net/ipv4/ip_local_port_range", O_WRONLY | O_CLOEXEC);
    const bool ranged = file >= 0 && ::write(file, range, size_t(length)) == length;
    if (file >= 0)
        ::close(file);
    return up && ranged;
}

// Asked in a child, so that the caller keeps its namespace.
inline bool CanMakeNetworkNamespace()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWNET) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

} // namespace VandrilTest
