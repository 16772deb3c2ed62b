#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <sys/types.h>

namespace Kelvash::Testing {

// A debugger's listener that belongs to another user: a child process that
// becomes the unprivileged user 65534 before it opens its socket on
// 127.0.0.1, accepts one client, answers the handshake as a debugger would
// and tells whether the client sent its own. Changing user needs root.
class ForeignListener {
public:
    static bool CanChangeUser();

    // `port` 0 lets the system choose.
    explicit ForeignListener(std::uint16_t port = 0);
    ~ForeignListener();
    ForeignListener(const ForeignListener&) = delete;
    ForeignListener& operator=(const ForeignListener&) = delete;

    std::uint16_t Port() const { return port_; }
    bool IsListening() const { return port_ != 0; }
    // True when the client sent its 12-byte handshake, false when it closed
    // the connection without; nothing when no verdict came in time.
    std::optional<bool> ClientSentHandshake(std::chrono::milliseconds timeout);

private:
    pid_t child_ = -1;
    int verdicts_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace Kelvash::Testing
