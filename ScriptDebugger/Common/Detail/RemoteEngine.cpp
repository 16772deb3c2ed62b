/*
 * Implements the engine's messaging. Public send, request and reply calls take the recursive lock,
 * number the message and write it to the held connection, and drop the message when there is none.
 * Requests file their response under the message id. Deliver pairs an incoming message with that
 * response and passes it to the command callback. Connectors and the connection report connect,
 * disconnect and failure on the network thread, and these reports are turned into local CMD_NONE
 * and CMD_ABORT messages. One thread polls the I/O service until the destructor sets the stop
 * flag.
 */
#include "ScriptDebugger/Common/Detail/RemoteEngine.h"

#include "ScriptDebugger/Common/Detail/Connection.h"
#include "ScriptDebugger/Common/Detail/Connector.h"
#include "ScriptDebugger/Common/Detail/Responses.h"

#include <boost/asio/post.hpp>

#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <utility>

namespace Kelvash::Detail {

namespace {
constexpr int MaxCompletionsPerPass = 100;
constexpr auto IdleWait = std::chrono::milliseconds(10);
}

// The work guard keeps the service from running out of work, so an idle run_one_for really waits
// instead of returning at once. The two ends start on different parities and step by 2, so their
// ids never collide.
RemoteEngine::RemoteEngine(bool programEnd)
    : m_work(boost::asio::make_work_guard(m_io))
    , m_nextId(programEnd ? 1 : 2)
{
    // Started in the body, so every member exists before the loop touches it.
    m_thread = std::thread([this] { RunNetworkLoop(); });
}

RemoteEngine::~RemoteEngine()
{
    // Output written just before the engine goes (the last lines a script
    // printed) still reaches the peer; a peer that stopped reading is given up
    // after a second.
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard lock(m_lock);
        connection = m_connection;
    }
    if (connection)
        connection->WaitUntilSent(std::chrono::seconds(1));
    {
        std::lock_guard lock(m_lock);
        // The callback still receives CMD_ABORT for the held connection before it is cleared
        // below.
        if (m_connection)
            OnDisconnected(m_connection, {});
        m_stop = true;
        m_callback = nullptr;
        m_wake = nullptr;
    }
    // The network thread takes the engine lock in its loop, so it is joined
    // with the lock released; the empty completion ends its idle wait at once.
    boost::asio::post(m_io, [] {});
    m_thread.join();
    // Once the thread is joined, no other thread touches these members. Pending responses that
    // were never answered are destroyed here.
    m_pending.clear();
    m_connection.reset();
    m_connector.reset();
    m_work.reset();
    m_io.stop();
}

template <typename ConnectorType, typename Start>
std::int32_t RemoteEngine::StartConnector(Start start)
{
    // Built outside the lock. If a connection is already held, the call returns 0 without starting
    // anything.
    auto connector = std::make_shared<ConnectorType>(*this);
    {
        std::lock_guard lock(m_lock);
        if (m_connection)
            return 0;
        m_closed = false;
        m_accepting = true;
        m_connector = connector;
    }
    if (start(*connector) >= 0)
        return 0;
    std::lock_guard lock(m_lock);
    // Close, or a connection that succeeded meanwhile, may already have replaced or cleared the
    // connector, so only this attempt's own entry is dropped.
    if (m_connector == connector)
        m_connector.reset();
    return -1;
}

std::int32_t RemoteEngine::StartClient(const std::string& host, std::uint16_t port)
{
    // The resolver takes the port as a decimal service string.
    const std::string service = std::to_string(port);
    return StartConnector<ClientConnector>([&](ClientConnector& c) { return c.Connect(host, service); });
}

std::int32_t RemoteEngine::StartServer(std::uint16_t port)
{
    return StartConnector<ServerConnector>([&](ServerConnector& c) { return c.Listen(port); });
}

void RemoteEngine::Close()
{
    std::lock_guard lock(m_lock);
    m_accepting = false;
    m_closed = true;
    // Dropped at once, so the program is no longer connected from here on;
    // the connection's socket closes on the network thread.
    if (std::shared_ptr<Connection> connection = std::exchange(m_connection, nullptr)) {
        m_connected = false;
        connection->Close();
    }
    if (std::shared_ptr<Connector> connector = std::exchange(m_connector, nullptr))
        boost::asio::post(m_io, [connector] { connector->Abandon(); });
}

bool RemoteEngine::IsClosed()
{
    std::lock_guard lock(m_lock);
    return m_closed;
}

void RemoteEngine::SetCommandCallback(CommandCallback callback)
{
    std::lock_guard lock(m_lock);
    m_callback = std::move(callback);
}

void RemoteEngine::SetWakeCallback(WakeCallback callback)
{
    std::lock_guard lock(m_lock);
    m_wake = std::move(callback);
}

CommandHeader RemoteEngine::MakeHeader(std::int32_t type, std::int32_t size, std::int32_t id)
{
    std::lock_guard lock(m_lock);
    // Id 0 asks for a fresh id. The program's end hands out 1, 3, 5 and so on, the other end 2, 4,
    // 6.
    if (id == 0) {
        id = m_nextId;
        m_nextId += 2;
    }
    return CommandHeader { type, id, size };
}

void RemoteEngine::Send(std::int32_t type, std::string body)
{
    std::lock_guard lock(m_lock);
    if (!m_connection)
        return;
    WriteMessage(type, std::move(body), 0);
}

void RemoteEngine::Request(std::int32_t type, std::string body, Command::Response* response)
{
    // Ownership is taken before the connection check, so the response is destroyed when nothing is
    // sent.
    std::unique_ptr<Command::Response> owned(response);
    std::lock_guard lock(m_lock);
    if (!m_connection)
        return;
    const CommandHeader header = MakeHeader(type, static_cast<std::int32_t>(body.size()), 0);
    // Filed under the id before the write, so the reply, which carries the same id, is found in
    // Deliver.
    m_pending[header.id] = std::move(owned);
    m_connection->Write(header, std::move(body));
}

void RemoteEngine::Reply(const Command& request, std::int32_t type, std::string body)
{
    std::lock_guard lock(m_lock);
    if (!m_connection)
        return;
    // The request's id is reused, so the peer can match the reply to its pending request.
    WriteMessage(type, std::move(body), request.Id());
}

void RemoteEngine::SendPaused(bool paused) { Send(CMD_PAUSED, EncodeBool(paused)); }

void RemoteEngine::SendStopped(const std::string& source, std::int32_t line, std::int32_t serial, bool repeat,
    Command::Response* response)
{
    Request(CMD_STOPPED, EncodeStopNotice({ source, line, serial, repeat }), response);
}

void RemoteEngine::SendLog(const LogRecord& record)
{
    LogRecord sent = record;
    sent.sent = true;
    // Routed through SendOutput, so a log record can be dropped when the peer does not read.
    SendOutput(EncodeLog(sent));
}

namespace {

std::string DroppedOutputNotice(std::int32_t dropped)
{
    LogRecord notice;
    notice.text
        = std::to_string(dropped) + " output records were dropped while the debugger was not reading.\n";
    // A line of -1 marks a record that is tied to no script line, as in Output.
    notice.line = -1;
    notice.sent = true;
    return EncodeLog(notice);
}

} // namespace

// Output gives way to a peer that does not read: past the bound of the write
// queue a record is dropped and counted, and the count leaves as a record of
// its own right before the next output that fits. Replies and notices are
// never dropped.
void RemoteEngine::SendOutput(std::string body)
{
    std::lock_guard lock(m_lock);
    if (!m_connection)
        return;
    std::string notice = m_droppedOutput > 0 ? DroppedOutputNotice(m_droppedOutput) : std::string();
    // Both messages must fit together. Example: with 3 records dropped and a 50-byte body, room is
    // needed for 50 plus the notice, plus two headers. Without that room the count becomes 4.
    const std::size_t bytes = body.size() + HeaderBytes + (notice.empty() ? 0 : notice.size() + HeaderBytes);
    if (!m_connection->HasRoomFor(bytes)) {
        ++m_droppedOutput;
        return;
    }
    if (!notice.empty()) {
        // The notice goes out first and the count restarts, so the peer reads the gap before the
        // output that follows it.
        m_droppedOutput = 0;
        WriteMessage(CMD_LOG, std::move(notice), 0);
    }
    WriteMessage(CMD_LOG, std::move(body), 0);
}

void RemoteEngine::WriteMessage(std::int32_t type, std::string body, std::int32_t id)
{
    const CommandHeader header = MakeHeader(type, static_cast<std::int32_t>(body.size()), id);
    m_connection->Write(header, std::move(body));
}

void RemoteEngine::ReplyVarList(const Command& request, const std::vector<LuaVar>& values)
{
    Reply(request, REPLY_VAR_LIST, EncodeLuaVarList(values));
}

void RemoteEngine::ReplyVar(const Command& request, const LuaVar& value) { Reply(request, REPLY_VAR, EncodeLuaVar(value)); }

void RemoteEngine::ReplyBacktrace(const Command& request, const std::vector<BacktraceEntry>& values)
{
    Reply(request, REPLY_BACKTRACE, EncodeBacktrace(values));
}

void RemoteEngine::SendStart() { Send(CMD_START, {}); }
void RemoteEngine::SendResendStop() { Send(CMD_RESEND_STOP, {}); }
void RemoteEngine::SendTextNotice(const std::string& text) { Send(CMD_TEXT_NOTICE, EncodeString(text)); }
void RemoteEngine::SendStopSerial(std::int32_t serial) { Send(CMD_SET_STOP_SERIAL, EncodeInt(serial)); }
void RemoteEngine::SendAddBreakpoint(const Breakpoint& breakpoint) { Send(CMD_ADD_BREAKPOINT, EncodeBreakpoint(breakpoint)); }
void RemoteEngine::SendRemoveBreakpoint(const Breakpoint& breakpoint) { Send(CMD_REMOVE_BREAKPOINT, EncodeBreakpoint(breakpoint)); }
void RemoteEngine::SendStepInto() { Send(CMD_STEP_INTO, {}); }
void RemoteEngine::SendStepOver() { Send(CMD_STEP_OVER, {}); }
void RemoteEngine::SendStepOut() { Send(CMD_STEP_OUT, {}); }
void RemoteEngine::SendBreak() { Send(CMD_BREAK, {}); }
void RemoteEngine::SendContinue() { Send(CMD_CONTINUE, {}); }

void RemoteEngine::RequestEvalList(const std::vector<std::string>& expressions, const StackLevel& level,
    ReplyListener* listener)
{
    Request(CMD_EVAL_LIST, EncodeEvalList({ expressions, level }), new LuaVarListResponseHandler(listener));
}

void RemoteEngine::RequestEvalAll(const std::string& expression, const StackLevel& level, ReplyListener* listener)
{
    Request(CMD_EVAL_ALL, EncodeEval({ expression, level }), new LuaVarListResponseHandler(listener));
}

void RemoteEngine::RequestEval(const std::string& expression, const StackLevel& level, ReplyListener* listener)
{
    Request(CMD_EVAL, EncodeEval({ expression, level }), new LuaVarResponseHandler(listener));
}

void RemoteEngine::RequestFields(const LuaVar& value, ReplyListener* listener)
{
    Request(CMD_GET_FIELDS, EncodeLuaVar(value), new LuaVarListResponseHandler(listener));
}

void RemoteEngine::RequestLocals(const StackLevel& level, bool locals, bool upvalues, bool environment,
    ReplyListener* listener)
{
    Request(CMD_GET_LOCALS, EncodeLocals({ level, locals, upvalues, environment }),
        new LuaVarListResponseHandler(listener));
}

void RemoteEngine::RequestGlobals(ReplyListener* listener) { Request(CMD_GET_GLOBALS, {}, new LuaVarListResponseHandler(listener)); }
void RemoteEngine::RequestRegistry(ReplyListener* listener) { Request(CMD_GET_REGISTRY, {}, new LuaVarListResponseHandler(listener)); }
void RemoteEngine::RequestStack(ReplyListener* listener) { Request(CMD_GET_STACK, {}, new LuaVarListResponseHandler(listener)); }
void RemoteEngine::RequestBacktrace(ReplyListener* listener) { Request(CMD_GET_BACKTRACE, {}, new BacktraceListHandler(listener)); }
void RemoteEngine::ReplyEmptyA(const Command& request) { Reply(request, REPLY_EMPTY_A, {}); }
void RemoteEngine::ReplyEmptyB(const Command& request) { Reply(request, REPLY_EMPTY_B, {}); }
void RemoteEngine::ReplyText(const Command& request, const std::string& text) { Reply(request, REPLY_TEXT, EncodeString(text)); }

void RemoteEngine::Deliver(Command& command)
{
    std::unique_lock lock(m_lock);
    // The response filed by Request moves into the command, so the callback can hand it the reply.
    if (auto pending = m_pending.find(command.Id()); pending != m_pending.end()) {
        command.SetResponse(pending->second.release());
        m_pending.erase(pending);
    }
    if (!m_callback) {
        // With no callback, the response is discarded through the command.
        command.DiscardResponse();
        return;
    }
    // The callback is copied and this call's own hold on the lock is dropped while it runs. A
    // callback replaced meanwhile does not affect this call.
    CommandCallback callback = m_callback;
    lock.unlock();
    callback(command);
    lock.lock();
}

void RemoteEngine::DeliverLocal(std::int32_t type, std::string body)
{
    std::lock_guard lock(m_lock);
    // Local events get a fresh id and pass through Deliver like received messages.
    const CommandHeader header = MakeHeader(type, static_cast<std::int32_t>(body.size()), 0);
    Command command(header, std::move(body));
    Deliver(command);
}

bool RemoteEngine::OnConnected(const std::shared_ptr<Connection>& connection)
{
    std::lock_guard lock(m_lock);
    // A second connection, or one confirmed after Close, is refused. The caller learns this from
    // the false return.
    if (m_connection || !m_accepting)
        return false;
    m_connection = connection;
    m_connected = true;
    // The drop count belongs to the previous peer, so it restarts with each connection.
    m_droppedOutput = 0;
    m_connector.reset();
    // CMD_NONE tells the callback that a peer is now connected.
    DeliverLocal(CMD_NONE, {});
    return true;
}

void RemoteEngine::OnDisconnected(const std::shared_ptr<Connection>& connection, const boost::system::error_code&)
{
    std::lock_guard lock(m_lock);
    // Reports from a connection that is no longer held, such as one already dropped by Close, are
    // ignored.
    if (!connection || connection != m_connection)
        return;
    m_connection.reset();
    m_connected = false;
    m_connector.reset();
    DeliverLocal(CMD_ABORT, {});
}

void RemoteEngine::OnConnectorFinished()
{
    WakeCallback wake;
    {
        std::lock_guard lock(m_lock);
        m_closed = true;
        m_connector.reset();
        wake = m_wake;
    }
    // Called after the lock is released, so the waiter it wakes can take the lock.
    if (wake)
        wake();
}

void RemoteEngine::Output(std::int32_t kind, const std::string& text)
{
    LogRecord record;
    record.kind = kind;
    record.text = text;
    record.line = -1;
    std::lock_guard lock(m_lock);
    // The text goes both to the local callback and, as a log record, to the peer.
    DeliverLocal(CMD_LOG, EncodeLog(record));
    SendLog(record);
}

// Polls the service from this thread only, so every completion runs here. An
// idle pass waits for the next completion for up to 10 ms instead of sleeping
// blindly, so that connection steps do not each pay a full idle period.
void RemoteEngine::RunNetworkLoop()
{
    for (;;) {
        {
            std::lock_guard lock(m_lock);
            if (m_stop)
                return;
        }
        int ran = 0;
        try {
            // At most 100 ready completions run before the stop flag is checked again.
            while (ran < MaxCompletionsPerPass && m_io.poll_one() > 0)
                ++ran;
            if (ran == 0)
                ran = static_cast<int>(m_io.run_one_for(IdleWait));
            // poll_one and run_one_for can leave the service stopped, and restart lets the next
            // pass run it again.
            m_io.restart();
        } catch (const std::exception& error) {
            // An exception thrown by a completion is printed, and the loop keeps going.
            std::cout << error.what() << std::endl;
        }
    }
}

} // namespace Kelvash::Detail
