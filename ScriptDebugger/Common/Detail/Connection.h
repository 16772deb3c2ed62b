#pragma once

#include "ScriptDebugger/Common/Command.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <string>

namespace Kelvash::Detail {

class RemoteEngine;

// The bound of a connection's write queue, in bytes.
constexpr std::size_t MaxQueuedBytes = 64 * 1024 * 1024;

// One confirmed TCP connection to the peer: reads framed messages and hands
// them to the engine, writes queued messages one at a time. Every completion
// runs on the engine's network thread.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(RemoteEngine& engine, boost::asio::io_context& io);
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    boost::asio::ip::tcp::socket& Socket() { return m_socket; }
    bool IsOpen() const { return m_open; }
    void SetOpen(bool open) { m_open = open; }

    // Callable from any thread: the message is written by the network thread.
    void Write(const CommandHeader& header, std::string body);
    // True when `bytes` more fit into the write queue's bound.
    bool HasRoomFor(std::size_t bytes) const;
    // Waits, at most `limit`, until every message written so far has left or
    // the connection has gone; true when nothing is left to send.
    bool WaitUntilSent(std::chrono::milliseconds limit) const;
    void StartRead();
    void Close();
    // Offers the connection to the engine and reads when it is accepted.
    void Start();

private:
    void QueueCommand(Command command);
    void WriteFront();
    void OnWritten(const boost::system::error_code& error);
    void OnHeader(std::shared_ptr<Command> command, const boost::system::error_code& error);
    void OnBody(std::shared_ptr<Command> command, const boost::system::error_code& error);
    void Disconnect(const boost::system::error_code& error);

    RemoteEngine& m_engine;
    boost::asio::io_context& m_io;
    boost::asio::ip::tcp::socket m_socket;
    bool m_open = false;
    std::deque<Command> m_writeQueue;
    // Messages written but not yet on the wire and their bytes, counted from
    // any thread.
    std::atomic<int> m_unsent { 0 };
    std::atomic<std::size_t> m_unsentBytes { 0 };
    // Reading waits while the peer leaves more than the bound unread, so that
    // its requests cannot pile up replies.
    bool m_readPaused = false;
};

} // namespace Kelvash::Detail
