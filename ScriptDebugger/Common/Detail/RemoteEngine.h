#pragma once

#include "ScriptDebugger/Common/Command.h"
#include "ScriptDebugger/Common/CommandBody.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/system/error_code.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Kelvash::Detail {

class Connector;
class Connection;

// The requester's object for a decoded reply; it overrides the kinds of
// reply it asks for.
class ReplyListener {
public:
    virtual ~ReplyListener() = default;
    virtual std::int32_t Receive(const Command& reply, const std::vector<LuaVar>& values) { return Ignore(reply, values.size()); }
    virtual std::int32_t Receive(const Command& reply, const LuaVar& value) { return Ignore(reply, value.ref); }
    virtual std::int32_t Receive(const Command& reply, const std::vector<BacktraceEntry>& values) { return Ignore(reply, values.size()); }

private:
    template <typename T>
    static std::int32_t Ignore(const Command&, const T&) { return 0; }
};

// The messaging end of the client: owns the network thread and its I/O
// service, holds the one connection, numbers outgoing messages, files the
// responses of requests and hands every incoming message to one callback.
class RemoteEngine {
public:
    using CommandCallback = std::function<void(Command&)>;
    using WakeCallback = std::function<void()>;

    // Ids start at 1 (odd) for the program's end, at 2 for the peer's.
    explicit RemoteEngine(bool programEnd);
    virtual ~RemoteEngine();
    RemoteEngine(const RemoteEngine&) = delete;
    RemoteEngine& operator=(const RemoteEngine&) = delete;

    std::int32_t StartClient(const std::string& host, std::uint16_t port);
    std::int32_t StartServer(std::uint16_t port);
    // Lets the peer go: ends the held connection or abandons the attempt in
    // progress; a connection whose handshake completes later is refused.
    void Close();
    // Lock-free: the hook asks on every line.
    bool IsConnected() const { return m_connected.load(std::memory_order_acquire); }
    bool IsClosed();
    void SetCommandCallback(CommandCallback callback);
    // Called on the network thread whenever an attempt fails, so that a
    // waiter need not sleep out its wait to notice it.
    void SetWakeCallback(WakeCallback callback);

    CommandHeader MakeHeader(std::int32_t type, std::int32_t size, std::int32_t id);
    void Send(std::int32_t type, std::string body);
    // Takes ownership of the response, also when nothing is sent.
    void Request(std::int32_t type, std::string body, Command::Response* response);
    void Reply(const Command& request, std::int32_t type, std::string body);

    void SendPaused(bool paused);
    void SendStopped(const std::string& source, std::int32_t line, std::int32_t serial, bool repeat,
        Command::Response* response);
    void SendLog(const LogRecord& record);
    void ReplyVarList(const Command& request, const std::vector<LuaVar>& values);
    void ReplyVar(const Command& request, const LuaVar& value);
    void ReplyBacktrace(const Command& request, const std::vector<BacktraceEntry>& values);
    void SendStart();
    void SendResendStop();
    void SendTextNotice(const std::string& text);
    void SendStopSerial(std::int32_t serial);
    void SendAddBreakpoint(const Breakpoint& breakpoint);
    void SendRemoveBreakpoint(const Breakpoint& breakpoint);
    void SendStepInto();
    void SendStepOver();
    void SendStepOut();
    void SendBreak();
    void SendContinue();
    void RequestEvalList(const std::vector<std::string>& expressions, const StackLevel& level, ReplyListener* listener);
    void RequestEvalAll(const std::string& expression, const StackLevel& level, ReplyListener* listener);
    void RequestEval(const std::string& expression, const StackLevel& level, ReplyListener* listener);
    void RequestFields(const LuaVar& value, ReplyListener* listener);
    void RequestLocals(const StackLevel& level, bool locals, bool upvalues, bool environment, ReplyListener* listener);
    void RequestGlobals(ReplyListener* listener);
    void RequestRegistry(ReplyListener* listener);
    void RequestStack(ReplyListener* listener);
    void RequestBacktrace(ReplyListener* listener);
    void ReplyEmptyA(const Command& request);
    void ReplyEmptyB(const Command& request);
    void ReplyText(const Command& request, const std::string& text);

    // Calls from the connectors and the connection (network thread).
    void Deliver(Command& command);
    bool OnConnected(const std::shared_ptr<Connection>& connection);
    void OnDisconnected(const std::shared_ptr<Connection>& connection, const boost::system::error_code& error);
    void OnConnectorFinished();
    void Output(std::int32_t kind, const std::string& text);

    boost::asio::io_context& IoService() { return m_io; }

private:
    template <typename ConnectorType, typename Start>
    std::int32_t StartConnector(Start start);
    void DeliverLocal(std::int32_t type, std::string body);
    void SendOutput(std::string body);
    // Numbers the message (a new id when `id` is 0) and writes it; the
    // caller holds the lock and a connection.
    void WriteMessage(std::int32_t type, std::string body, std::int32_t id);
    void RunNetworkLoop();

    boost::asio::io_context m_io;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_work;
    std::shared_ptr<Connector> m_connector;
    std::shared_ptr<Connection> m_connection;
    std::atomic<bool> m_connected { false };
    std::int32_t m_nextId;
    bool m_closed = false;
    // Cleared by Close until the next start: confirmed connections are refused.
    bool m_accepting = true;
    std::thread m_thread;
    bool m_stop = false;
    std::recursive_mutex m_lock;
    std::map<std::int32_t, std::unique_ptr<Command::Response>> m_pending;
    // Output records dropped since the last one that left.
    std::int32_t m_droppedOutput = 0;
    CommandCallback m_callback;
    WakeCallback m_wake;
};

} // namespace Kelvash::Detail
