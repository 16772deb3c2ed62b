/*
 * Fakes a sound server that accepts clients and never answers them. The constructor binds a Unix
 * socket in its temporary folder and starts Serve on a thread. Serve accepts clients, reads and
 * discards their requests, counts connections and notes any hang-up. ClientEnvironment gives the
 * variables that point the pulse driver at this socket. The destructor wakes the thread through a
 * pipe, joins it, then closes the descriptors.
 */
#include "tests/Platforms/FmodEx/StalledSoundServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace VandrilTest {

StalledSoundServer::StalledSoundServer()
    : socketPath_(folder_ / "native")
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // >= leaves room for the terminating NUL copied below.
    if (socketPath_.size() >= sizeof(address.sun_path))
        throw std::runtime_error("socket path too long: " + socketPath_);
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(listener_, 16) != 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot listen on " + socketPath_ + ": " + std::strerror(errno));
    // The thread starts last, once every descriptor exists.
    thread_ = std::thread([this] { Serve(); });
}

StalledSoundServer::~StalledSoundServer()
{
    // One byte on the pipe wakes poll; join comes before close so the thread never polls a closed
    // descriptor.
    const char stop = 0;
    (void)!::write(stopPipe_[1], &stop, 1);
    thread_.join();
    for (int descriptor : { listener_, stopPipe_[0], stopPipe_[1] })
        ::close(descriptor);
}

std::vector<std::pair<std::string, std::string>> StalledSoundServer::ClientEnvironment() const
{
    return { { "ALSOFT_DRIVERS", "pulse" }, { "PULSE_SERVER", "unix:" + socketPath_ } };
}

void StalledSoundServer::Serve()
{
    // Slot 0 is the stop pipe, slot 1 the listener, and slots 2 onward are clients.
    std::vector<pollfd> watched { { stopPipe_[0], POLLIN, 0 }, { listener_, POLLIN, 0 } };
    for (;;) {
        // A failed poll, such as an interrupted one, is retried.
        if (::poll(watched.data(), watched.size(), -1) < 0)
            continue;
        if (watched[0].revents)
            break;
        if (watched[1].revents & POLLIN) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                watched.push_back({ connection, POLLIN, 0 });
                ++accepted_;
            }
        }
        for (std::size_t i = 2; i < watched.size();) {
            char request[4096];
            // What a client asks is read and left unanswered; an end of
            // the stream is its hanging up.
            if (watched[i].revents && ::read(watched[i].fd, request, sizeof(request)) <= 0) {
                hungUp_ = true;
                ::close(watched[i].fd);
                // Erasing without advancing i keeps the next client from being skipped.
                watched.erase(watched.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            ++i;
        }
    }
    // Clients still connected at stop are closed here.
    for (std::size_t i = 2; i < watched.size(); ++i)
        ::close(watched[i].fd);
}

} // namespace VandrilTest
