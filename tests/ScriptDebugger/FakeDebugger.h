#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace Kelvash::Testing {

using namespace std::chrono_literals;

// A frame as the debugger end sees it on the wire.
struct Frame {
    std::int32_t type = 0;
    std::int32_t id = 0;
    std::string body;
};

// Builds bodies byte by byte from the protocol's encodings, independently of
// the client's own writers.
class Wire {
public:
    Wire& Int(std::int32_t value);
    Wire& Bool(bool value);
    Wire& Str(const std::string& value);
    const std::string& Bytes() const { return bytes_; }
    operator std::string() const { return bytes_; }

private:
    std::string bytes_;
};

// Reads bodies from the protocol's encodings; a short body fails the test.
class WireReader {
public:
    explicit WireReader(std::string bytes)
        : bytes_(std::move(bytes))
    {
    }
    std::int32_t Int();
    bool Bool();
    std::string Str();
    bool AtEnd() const { return pos_ == bytes_.size(); }

private:
    std::string bytes_;
    std::size_t pos_ = 0;
};

// The debugger end of the protocol for tests: listens on 127.0.0.1 with a
// port of the system's choice, accepts one client on its own thread, runs the
// handshake and queues the frames it receives. Every wait has a timeout.
class FakeDebugger {
public:
    // `handshakeReply` is the 12-byte header it answers the handshake with;
    // `port` 0 lets the system choose (tests of the program itself need the
    // product's port, which may be taken: see IsListening).
    explicit FakeDebugger(std::array<unsigned char, 12> handshakeReply = {}, std::uint16_t port = 0);
    ~FakeDebugger();
    FakeDebugger(const FakeDebugger&) = delete;
    FakeDebugger& operator=(const FakeDebugger&) = delete;

    std::uint16_t Port() const { return port_; }
    bool IsListening() const { return port_ != 0; }
    bool WaitConnected(std::chrono::milliseconds timeout = 5s);
    // Holds the handshake answer back for `delay` after the client connects
    // (call before it connects).
    void DelayHandshake(std::chrono::milliseconds delay);
    // The 12 bytes the client sent as its handshake.
    std::string ClientHandshake();

    void Send(std::int32_t type, std::int32_t id = 2, const std::string& body = {});
    void SendRaw(const std::string& bytes);
    // While paused the fake reads nothing, so the client's writes back up.
    void PauseReading(bool paused);
    void Close();

    std::optional<Frame> Next(std::chrono::milliseconds timeout = 5s);
    // The next frame of this type; frames of other types are dropped.
    std::optional<Frame> NextOfType(std::int32_t type, std::chrono::milliseconds timeout = 5s);
    // True when the client closed its end.
    bool WaitPeerClosed(std::chrono::milliseconds timeout = 5s);

private:
    void Run();
    bool ReadExactly(std::string& out, std::size_t size);

    int listener_ = -1;
    int peer_ = -1;
    std::uint16_t port_ = 0;
    std::array<unsigned char, 12> handshakeReply_;
    std::thread thread_;
    std::mutex mutex_;
    std::mutex writeMutex_;
    std::condition_variable changed_;
    std::deque<Frame> frames_;
    std::string clientHandshake_;
    bool connected_ = false;
    bool peerClosed_ = false;
    bool readingPaused_ = false;
    bool stopping_ = false;
    std::chrono::milliseconds handshakeDelay_ { 0 };
};

// A loopback port where nothing listens: bound, never listening, so a
// connection to it is refused at once.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::uint16_t Port() const { return port_; }
    bool IsListening() const { return port_ != 0; }

private:
    int socket_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace Kelvash::Testing
