#pragma once

#include "tests/support/TempDir.h"

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace VandrilTest {

// A sound server that takes connections on a local socket and never answers
// them, as a stalled one does. The sound library's client then waits inside
// its own set-up until it gives up on the server and hangs up; a program
// ended before that hangs up by ending.
class StalledSoundServer {
public:
    StalledSoundServer();
    ~StalledSoundServer();
    StalledSoundServer(const StalledSoundServer&) = delete;
    StalledSoundServer& operator=(const StalledSoundServer&) = delete;

    // The environment that makes the sound library's only driver a client
    // of this server.
    std::vector<std::pair<std::string, std::string>> ClientEnvironment() const;

    int AcceptedConnections() const { return accepted_; }
    // Whether a client has closed a connection it made.
    bool AClientHungUp() const { return hungUp_; }

private:
    void Serve();

    TempDir folder_;
    std::string socketPath_;
    int listener_ = -1;
    int stopPipe_[2] = { -1, -1 };
    std::atomic<int> accepted_ { 0 };
    std::atomic<bool> hungUp_ { false };
    std::thread thread_;
};

} // namespace VandrilTest
