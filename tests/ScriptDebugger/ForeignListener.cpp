/*
 * Forks a child that gives up root for user and group 65534 and listens on loopback. Over a pipe
 * it reports first its bound port as two raw bytes, then one verdict byte after serving one
 * client. The constructor waits up to 5 seconds for the port, ClientSentHandshake reads the
 * verdict, and the destructor kills and reaps the child.
 */
#include "tests/ScriptDebugger/ForeignListener.h"

#include "tests/ScriptDebugger/LoopbackPort.h"

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstring>

namespace Kelvash::Testing {

namespace {

constexpr uid_t NobodyId = 65534;
constexpr int WaitMilliseconds = 20000;

bool WaitReadable(int fd, int milliseconds)
{
    pollfd descriptor { fd, POLLIN, 0 };
    return ::poll(&descriptor, 1, milliseconds) > 0;
}

// The child's whole life; only system calls, as it was forked from a program
// with threads. Writes the port, then one verdict byte.
[[noreturn]] void RunListener(int out, std::uint16_t port)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Groups are changed first and the user last, since once the user is 65534 the process may no
    // longer change its groups. The death signal set just before makes the child die with its
    // parent.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(NobodyId, NobodyId, NobodyId) != 0
        || ::setresuid(NobodyId, NobodyId, NobodyId) != 0)
        ::_exit(2);
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    port = BindLoopback(listener, port);
    // A failure before the port is written leaves the parent's read empty, so port_ stays 0.
    if (port == 0 || ::listen(listener, 4) != 0)
        ::_exit(3);
    if (::write(out, &port, sizeof port) != sizeof port || !WaitReadable(listener, WaitMilliseconds))
        ::_exit(4);
    const int peer = ::accept(listener, nullptr, nullptr);
    const char answer[12] = {};
    ::send(peer, answer, sizeof answer, MSG_NOSIGNAL);
    char received[12];
    std::size_t got = 0;
    while (got < sizeof received && WaitReadable(peer, WaitMilliseconds)) {
        const ssize_t read = ::recv(peer, received + got, sizeof received - got, 0);
        if (read <= 0)
            break;
        got += static_cast<std::size_t>(read);
    }
    // 'H' only when all 12 bytes arrived with no 20-second wait running out. An early close or
    // silence gives 'N'.
    const char verdict = got == sizeof received ? 'H' : 'N';
    ::write(out, &verdict, 1);
    ::_exit(0);
}

} // namespace

bool ForeignListener::CanChangeUser() { return ::geteuid() == 0; }

ForeignListener::ForeignListener(std::uint16_t port)
{
    int pipe[2];
    // If the pipe cannot be made, no child is started and port_ stays 0.
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return;
    child_ = ::fork();
    if (child_ == 0)
        RunListener(pipe[1], port);
    ::close(pipe[1]);
    // With its write end closed here, the pipe reads end-of-file once the child exits, so the
    // reads below fail instead of hanging until their timeout.
    verdicts_ = pipe[0];
    std::uint16_t bound = 0;
    if (child_ > 0 && WaitReadable(verdicts_, 5000)
        && ::read(verdicts_, &bound, sizeof bound) == sizeof bound)
        port_ = bound;
}

ForeignListener::~ForeignListener()
{
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    if (verdicts_ >= 0)
        ::close(verdicts_);
}

std::optional<bool> ForeignListener::ClientSentHandshake(std::chrono::milliseconds timeout)
{
    char verdict = 0;
    if (!IsListening() || !WaitReadable(verdicts_, static_cast<int>(timeout.count()))
        || ::read(verdicts_, &verdict, 1) != 1)
        return std::nullopt;
    return verdict == 'H';
}

} // namespace Kelvash::Testing
