/*
 * Moves framed messages between the engine and its peer over one TCP socket. Any thread may call
 * Write, which counts the message in atomic counters and posts it to the network thread; there it
 * joins a queue written one gather write at a time, each completion starting the next. Reading
 * loops header then body and hands each message to the engine, but pauses while the write queue is
 * over MaxQueuedBytes and resumes from the write completion. Disconnect runs once, tells the
 * engine and zeroes the counters.
 */
#include "ScriptDebugger/Common/Detail/Connection.h"

#include "ScriptDebugger/Common/Detail/RemoteEngine.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <thread>

namespace Kelvash::Detail {

namespace {

// What a queued message holds in memory.
std::size_t QueuedBytes(const Command& command) { return HeaderBytes + command.Body().capacity(); }

} // namespace

Connection::Connection(RemoteEngine& engine, boost::asio::io_context& io)
    : m_engine(engine)
    , m_io(io)
    , m_socket(io)
{
}

Connection::~Connection()
{
    boost::system::error_code ignored;
    m_socket.close(ignored);
}

void Connection::Write(const CommandHeader& header, std::string body)
{
    Command command(header, std::move(body));
    // Counted before posting, so HasRoomFor and WaitUntilSent see the message at once on the
    // caller's thread.
    m_unsent.fetch_add(1, std::memory_order_relaxed);
    m_unsentBytes.fetch_add(QueuedBytes(command), std::memory_order_relaxed);
    boost::asio::post(m_io, [self = shared_from_this(), command = std::move(command)]() mutable {
        self->QueueCommand(std::move(command));
    });
}

bool Connection::HasRoomFor(std::size_t bytes) const
{
    const std::size_t queued = m_unsentBytes.load(std::memory_order_acquire);
    // The first test keeps the unsigned subtraction from wrapping; with 10 bytes queued, up to 64
    // MiB - 10 more bytes fit.
    return queued <= MaxQueuedBytes && bytes <= MaxQueuedBytes - queued;
}

void Connection::QueueCommand(Command command)
{
    // The header is turned to network byte order only here, on the network thread.
    HeaderToNetwork(command.Header());
    const bool idle = m_writeQueue.empty();
    m_writeQueue.push_back(std::move(command));
    // Only an idle queue starts a write; otherwise OnWritten reaches this message later, so one
    // async_write is in flight at a time.
    if (idle)
        WriteFront();
}

// Header and body go out as one gather write: two overlapping writes on one
// socket could interleave their bytes.
void Connection::WriteFront()
{
    // The buffers point into the front element; appending to a deque keeps references to it valid
    // while the write runs.
    Command& front = m_writeQueue.front();
    const std::array<boost::asio::const_buffer, 2> buffers {
        boost::asio::buffer(&front.Header(), HeaderBytes),
        boost::asio::buffer(front.Body()),
    };
    boost::asio::async_write(m_socket, buffers,
        [self = shared_from_this()](const boost::system::error_code& error, std::size_t) { self->OnWritten(error); });
}

void Connection::OnWritten(const boost::system::error_code& error)
{
    if (error) {
        Disconnect(error);
        return;
    }
    if (m_writeQueue.empty())
        return;
    // The same QueuedBytes formula as in Write, so each message removes what it added.
    m_unsentBytes.fetch_sub(QueuedBytes(m_writeQueue.front()), std::memory_order_release);
    m_writeQueue.pop_front();
    m_unsent.fetch_sub(1, std::memory_order_release);
    if (!m_writeQueue.empty())
        WriteFront();
    // HasRoomFor(0) is true once the queued bytes are at or under the bound again.
    if (m_readPaused && HasRoomFor(0)) {
        m_readPaused = false;
        StartRead();
    }
}

void Connection::StartRead()
{
    // Shared so the header and body buffers live until both reads complete.
    auto command = std::make_shared<Command>();
    boost::asio::async_read(m_socket, boost::asio::buffer(&command->Header(), HeaderBytes),
        [self = shared_from_this(), command](const boost::system::error_code& error, std::size_t) {
            self->OnHeader(command, error);
        });
}

void Connection::OnHeader(std::shared_ptr<Command> command, const boost::system::error_code& error)
{
    if (error) {
        Disconnect(error);
        return;
    }
    HeaderToHost(command->Header());
    const std::int32_t size = command->Header().size;
    if (!IsAcceptableBodySize(size)) {
        // A peer that announces a negative or huge body is broken; reading on
        // would desynchronise the framing, so the connection ends here.
        Disconnect(boost::asio::error::message_size);
        return;
    }
    if (size == 0) {
        // An empty body skips the second read; a default error code means success.
        OnBody(command, {});
        return;
    }
    command->Body().resize(static_cast<std::size_t>(size));
    boost::asio::async_read(m_socket, boost::asio::buffer(command->Body()),
        [self = shared_from_this(), command](const boost::system::error_code& error, std::size_t) {
            self->OnBody(command, error);
        });
}

void Connection::OnBody(std::shared_ptr<Command> command, const boost::system::error_code& error)
{
    if (error) {
        Disconnect(error);
        return;
    }
    m_engine.Deliver(*command);
    // The delivered message may queue replies; when the queue is over the bound, reading stops
    // until OnWritten frees room.
    if (!HasRoomFor(0)) {
        m_readPaused = true;
        return;
    }
    StartRead();
}

void Connection::Disconnect(const boost::system::error_code& error)
{
    // Runs once: errors from reads or writes still in progress end here afterwards.
    if (!m_open)
        return;
    // The engine is told while m_open is still true.
    m_engine.OnDisconnected(shared_from_this(), error);
    m_open = false;
    boost::system::error_code ignored;
    m_socket.close(ignored);
    // What is still queued can no longer leave.
    m_unsent.store(0, std::memory_order_release);
    m_unsentBytes.store(0, std::memory_order_release);
}

bool Connection::WaitUntilSent(std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Polls every millisecond; Disconnect zeroes the count, which ends the wait with true.
    while (m_unsent.load(std::memory_order_acquire) > 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Connection::Close()
{
    // Posted so Disconnect runs on the network thread with the other handlers.
    boost::asio::post(m_io, [self = shared_from_this()]() { self->Disconnect({}); });
}

void Connection::Start()
{
    // A second Start, or a connection the engine refuses, reads nothing.
    if (m_open || !m_engine.OnConnected(shared_from_this()))
        return;
    m_open = true;
    StartRead();
}

} // namespace Kelvash::Detail
