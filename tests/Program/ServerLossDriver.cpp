// Preloaded into the program: the X server (process VANDRIL_TEST_SERVER_PID)
// is killed as soon as the main thread's connection number
// VANDRIL_TEST_LOSE_SERVER_AT (counted from 1) has been set up, and the
// connection's caller goes on only once the server is gone: the display goes
// away inside that XOpenDisplay (which still makes requests once the
// connection is set up), as when a desktop session ends during the start.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace {

constexpr int SERVER_GONE_WAIT_MS = 10'000;

int MainThreadConnections = 0;
// xcb_connect may make its connection through the other entry point.
thread_local int ConnectDepth = 0;

template <typename Function> Function Real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int EnvironmentNumber(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : 0;
}

// The server's end of the connection closes once the server is gone.
void WaitUntilClosed(xcb_connection_t* connection)
{
    pollfd closing { xcb_get_file_descriptor(connection), POLLIN, 0 };
    poll(&closing, 1, SERVER_GONE_WAIT_MS);
}

template <typename Connect> xcb_connection_t* ConnectAndLoseTheServer(Connect connect)
{
    ++ConnectDepth;
    xcb_connection_t* connection = connect();
    --ConnectDepth;
    if (ConnectDepth > 0 || gettid() != getpid() || xcb_connection_has_error(connection))
        return connection;
    if (++MainThreadConnections != EnvironmentNumber("VANDRIL_TEST_LOSE_SERVER_AT"))
        return connection;
    std::fprintf(stderr, "killing the X server after connection %d\n", MainThreadConnections);
    kill(pid_t(EnvironmentNumber("VANDRIL_TEST_SERVER_PID")), SIGKILL);
    WaitUntilClosed(connection);
    return connection;
}

} // namespace

extern "C" xcb_connection_t* xcb_connect(const char* name, int* screen)
{
    using Connect = xcb_connection_t* (*)(const char*, int*);
    static const Connect real = Real<Connect>("xcb_connect");
    return ConnectAndLoseTheServer([&] { return real(name, screen); });
}

extern "C" xcb_connection_t* xcb_connect_to_display_with_auth_info(const char* name, xcb_auth_info_t* auth,
                                                                   int* screen)
{
    using Connect = xcb_connection_t* (*)(const char*, xcb_auth_info_t*, int*);
    static const Connect real = Real<Connect>("xcb_connect_to_display_with_auth_info");
    return ConnectAndLoseTheServer([&] { return real(name, auth, screen); });
}
