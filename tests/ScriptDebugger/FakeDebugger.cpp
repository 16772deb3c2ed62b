/*
 * Encodes and decodes protocol bodies: an int is four big-endian bytes, a bool a four-byte word,
 * and a string a length-prefixed run of bytes. It also plays the debugger end of one connection. A
 * background thread accepts one client, exchanges 12-byte handshakes, and splits the stream into
 * frames of a 12-byte header (type, id, body size) plus a body. It queues them under mutex_ and
 * signals changed_. The test thread takes frames with Next or NextOfType and writes through Send
 * under writeMutex_, so writes do not wait on the queue's lock.
 */
#include "tests/ScriptDebugger/FakeDebugger.h"
#include "tests/ScriptDebugger/LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

namespace Kelvash::Testing {

namespace {

constexpr int PollMilliseconds = 50;

// Most significant byte first: 0x01020304 becomes 01 02 03 04, and Int(-1) becomes four FF bytes.
void PutBigEndian(std::string& out, std::uint32_t value)
{
    const char bytes[4] = { static_cast<char>(value >> 24), static_cast<char>(value >> 16),
        static_cast<char>(value >> 8), static_cast<char>(value) };
    out.append(bytes, 4);
}

std::uint32_t GetBigEndian(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

} // namespace

Wire& Wire::Int(std::int32_t value)
{
    PutBigEndian(bytes_, static_cast<std::uint32_t>(value));
    return *this;
}

Wire& Wire::Bool(bool value)
{
    // True is the word 01 00 00 00 and false is four zero bytes. The reader treats any nonzero
    // word as true.
    bytes_.append(value ? std::string("\x01\0\0\0", 4) : std::string(4, '\0'));
    return *this;
}

Wire& Wire::Str(const std::string& value)
{
    Int(static_cast<std::int32_t>(value.size()));
    bytes_ += value;
    return *this;
}

std::int32_t WireReader::Int()
{
    // pos_ only advances by amounts already checked, so this subtraction cannot wrap. A short body
    // fails the test and returns 0 without moving.
    if (bytes_.size() - pos_ < 4) {
        ADD_FAILURE() << "body too short for an int32";
        return 0;
    }
    const auto value = static_cast<std::int32_t>(GetBigEndian(bytes_, pos_));
    pos_ += 4;
    return value;
}

bool WireReader::Bool()
{
    if (bytes_.size() - pos_ < 4) {
        ADD_FAILURE() << "body too short for a bool";
        return false;
    }
    const bool value = bytes_.compare(pos_, 4, std::string(4, '\0')) != 0;
    pos_ += 4;
    return value;
}

std::string WireReader::Str()
{
    const std::int32_t length = Int();
    // The length prefix is consumed even when the length is rejected. For example, 00 00 00 02 'a'
    // 'b' yields "ab" and moves 6 bytes.
    if (length < 0 || bytes_.size() - pos_ < static_cast<std::size_t>(length)) {
        ADD_FAILURE() << "bad string length " << length;
        return {};
    }
    std::string value = bytes_.substr(pos_, static_cast<std::size_t>(length));
    pos_ += static_cast<std::size_t>(length);
    return value;
}

RefusingPort::RefusingPort()
    : socket_(::socket(AF_INET, SOCK_STREAM, 0))
    , port_(BindLoopback(socket_))
{
    if (port_ == 0)
        ADD_FAILURE() << "cannot bind a loopback port";
}

RefusingPort::~RefusingPort()
{
    ::close(socket_);
}

FakeDebugger::FakeDebugger(std::array<unsigned char, 12> handshakeReply, std::uint16_t port)
    : handshakeReply_(handshakeReply)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // SO_REUSEADDR lets a fixed port be bound again while earlier connections on it linger.
    const int reuse = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    port_ = BindLoopback(listener_, port);
    if (port_ != 0 && ::listen(listener_, 4) != 0)
        port_ = 0;
    // Only a failure on a system-chosen port fails the test. For a fixed port the caller checks
    // IsListening.
    if (port_ == 0 && port == 0)
        ADD_FAILURE() << "fake debugger cannot listen";
    if (port_ != 0)
        thread_ = std::thread([this] { Run(); });
}

FakeDebugger::~FakeDebugger()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Run and ReadExactly check stopping_ between 50 ms polls. peer_ is closed only after the
    // join, so the thread never uses a closed descriptor.
    if (thread_.joinable())
        thread_.join();
    if (peer_ >= 0)
        ::close(peer_);
    ::close(listener_);
}

// Reads `size` bytes in short polls so that the thread notices a stop; false
// when the peer closed or the fake stops.
bool FakeDebugger::ReadExactly(std::string& out, std::size_t size)
{
    out.clear();
    while (out.size() < size) {
        bool paused = false;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return false;
            paused = readingPaused_;
        }
        // Sleeps instead of polling the socket, and still rechecks stopping_ each round.
        if (paused) {
            std::this_thread::sleep_for(std::chrono::milliseconds(PollMilliseconds));
            continue;
        }
        pollfd descriptor { peer_, POLLIN, 0 };
        if (::poll(&descriptor, 1, PollMilliseconds) <= 0)
            continue;
        char buffer[65536];
        // Asking for no more than is missing leaves the next frame's bytes in the socket.
        const ssize_t got = ::recv(peer_, buffer, std::min(sizeof buffer, size - out.size()), 0);
        if (got <= 0)
            return false;
        out.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

void FakeDebugger::Run()
{
    // Polls for a pending connection rather than blocking in accept, so a destructor that never
    // saw a client still stops the thread.
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        pollfd descriptor { listener_, POLLIN, 0 };
        if (::poll(&descriptor, 1, PollMilliseconds) > 0)
            break;
    }
    // Only one client is ever accepted. The listener stays open, but later connects are not
    // accepted.
    peer_ = ::accept(listener_, nullptr, nullptr);
    std::chrono::milliseconds delay;
    {
        std::lock_guard lock(mutex_);
        delay = handshakeDelay_;
    }
    std::this_thread::sleep_for(delay);
    // The fake answers first, after any delay, and only then reads the client's 12 bytes.
    SendRaw(std::string(reinterpret_cast<const char*>(handshakeReply_.data()), handshakeReply_.size()));
    std::string handshake;
    const bool handshaken = ReadExactly(handshake, 12);
    {
        std::lock_guard lock(mutex_);
        clientHandshake_ = handshake;
        // A short or failed handshake marks the peer closed, so WaitConnected times out and
        // WaitPeerClosed returns true.
        connected_ = handshaken;
        peerClosed_ = !handshaken;
    }
    changed_.notify_all();
    std::string header;
    std::string body;
    while (handshaken && ReadExactly(header, 12)) {
        Frame frame;
        frame.type = static_cast<std::int32_t>(GetBigEndian(header, 0));
        frame.id = static_cast<std::int32_t>(GetBigEndian(header, 4));
        const auto size = static_cast<std::int32_t>(GetBigEndian(header, 8));
        // A negative size ends the connection, and a zero size reads no body.
        if (size < 0 || (size > 0 && !ReadExactly(body, static_cast<std::size_t>(size))))
            break;
        // body is reused between frames, so an empty frame must not take the previous frame's
        // bytes.
        frame.body = size > 0 ? body : std::string();
        {
            std::lock_guard lock(mutex_);
            frames_.push_back(std::move(frame));
        }
        changed_.notify_all();
    }
    {
        std::lock_guard lock(mutex_);
        // Set however the loop ended: the client closed, a bad size arrived, or the fake is
        // stopping.
        peerClosed_ = true;
    }
    changed_.notify_all();
}

bool FakeDebugger::WaitConnected(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return connected_; });
}

void FakeDebugger::DelayHandshake(std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    handshakeDelay_ = delay;
}

std::string FakeDebugger::ClientHandshake()
{
    std::lock_guard lock(mutex_);
    return clientHandshake_;
}

void FakeDebugger::Send(std::int32_t type, std::int32_t id, const std::string& body)
{
    // Header and body go out in one SendRaw, under one writeMutex_ hold, so concurrent senders
    // cannot interleave a frame.
    std::string frame = Wire().Int(type).Int(id).Int(static_cast<std::int32_t>(body.size()));
    SendRaw(frame + body);
}

void FakeDebugger::SendRaw(const std::string& bytes)
{
    std::lock_guard lock(writeMutex_);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // Partial sends are continued. An error stops the loop silently, and MSG_NOSIGNAL keeps a
        // vanished peer from raising SIGPIPE.
        const ssize_t result = ::send(peer_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (result <= 0)
            return;
        sent += static_cast<std::size_t>(result);
    }
}

void FakeDebugger::PauseReading(bool paused)
{
    std::lock_guard lock(mutex_);
    readingPaused_ = paused;
}

void FakeDebugger::Close()
{
    // Shuts the socket down without closing it, so peer_ stays valid for the reader thread, whose
    // recv then ends and marks the peer closed.
    std::lock_guard lock(writeMutex_);
    ::shutdown(peer_, SHUT_RDWR);
}

std::optional<Frame> FakeDebugger::Next(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // Frames come out in arrival order, or nullopt when none arrives in time.
    if (!changed_.wait_for(lock, timeout, [this] { return !frames_.empty(); }))
        return std::nullopt;
    Frame frame = std::move(frames_.front());
    frames_.pop_front();
    return frame;
}

std::optional<Frame> FakeDebugger::NextOfType(std::int32_t type, std::chrono::milliseconds timeout)
{
    // One deadline covers every dropped frame. With 5 s and 2 s spent on other types, the next
    // Next waits at most 3 s.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        std::optional<Frame> frame = Next(left);
        if (!frame || frame->type == type)
            return frame;
    }
}

bool FakeDebugger::WaitPeerClosed(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return peerClosed_; });
}

} // namespace Kelvash::Testing
