#include "ScriptDebugger/Common/Detail/Connector.h"

#include "ScriptDebugger/Common/Command.h"
#include "ScriptDebugger/Common/Detail/Connection.h"
#include "ScriptDebugger/Common/Detail/PeerOwner.h"
#include "ScriptDebugger/Common/Detail/RemoteEngine.h"

#include "Common/Core/DebugOutput.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>

namespace Kelvash::Detail {

using boost::asio::ip::tcp;

namespace {

// Children the game starts (popen) must not inherit the debugger's sockets,
// so a socket is created with close-on-exec set, in one step.
void OpenClosedOnExec(tcp::socket& socket, const tcp& protocol, boost::system::error_code& error)
{
    const int fd = ::socket(protocol.family(), protocol.type() | SOCK_CLOEXEC, protocol.protocol());
    if (fd < 0) {
        error = boost::system::error_code(errno, boost::system::system_category());
        return;
    }
    socket.assign(protocol, fd, error);
    if (error)
        ::close(fd);
}

// Sockets that the library opens itself get the flag right after.
void SetClosedOnExec(int fd) { ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC); }

// Why the socket at the other end may not drive the game; null when it may.
const char* PeerRefusal(const tcp::endpoint& local, const tcp::endpoint& remote)
{
    // With nothing listening, the system may pick the debugger's port as the
    // local one, and the socket then connects to itself: it would pass as
    // this user's debugger and the game would hand-shake with itself.
    if (local == remote)
        return " is the game's own socket";
    const std::optional<uid_t> owner = LocalPeerOwner(local, remote);
    if (!owner)
        return " is not a socket of this user";
    return *owner == ::geteuid() ? nullptr : " belongs to another user";
}

} // namespace

Connector::Connector(RemoteEngine& engine)
    : m_engine(engine)
{
}

Connector::~Connector() = default;

std::shared_ptr<Connection> Connector::CreateConnection()
{
    m_connection = std::make_shared<Connection>(m_engine, m_engine.IoService());
    return m_connection;
}

void Connector::Report(const char* text)
{
    m_engine.Output(LOG_PROGRESS, text);
}

void Connector::Fail()
{
    m_failed = true;
    m_engine.OnConnectorFinished();
    m_connection.reset();
}

void Connector::Abandon()
{
    m_failed = true;
    if (m_connection) {
        boost::system::error_code ignored;
        m_connection->Socket().close(ignored);
        m_connection.reset();
    }
}

// Whoever drives the debugger drives the game's scripts, and through them the
// player's account: another user of this machine who listens on the port
// must not be able to. The peer is checked before any byte is sent to it.
void Connector::ConfirmPeerAndHandshake(const std::shared_ptr<Connector>& self)
{
    boost::system::error_code error;
    const tcp::endpoint local = m_connection->Socket().local_endpoint(error);
    const tcp::endpoint remote = error ? tcp::endpoint() : m_connection->Socket().remote_endpoint(error);
    const char* refusal = error ? " is not a socket of this user" : PeerRefusal(local, remote);
    if (!refusal) {
        Handshake(self);
        return;
    }
    const std::string peer = error ? std::string("the debugger")
                                   : remote.address().to_string() + ":" + std::to_string(remote.port());
    Zobrel::DebugPrintString("The debugger at " + peer + refusal + "; the game runs without the debugger.\n");
    Report("Failed to confirm.");
    Fail();
}

// Both ends write a zero header and read one; the connection counts as
// confirmed when the write succeeded and the header read has type 0.
void Connector::Handshake(const std::shared_ptr<Connector>& self)
{
    auto written = std::make_shared<CommandHeader>();
    auto received = std::make_shared<CommandHeader>();
    tcp::socket& socket = m_connection->Socket();
    boost::asio::async_write(socket, boost::asio::buffer(written.get(), HeaderBytes),
        [self, written](const boost::system::error_code& error, std::size_t) { self->OnHandshakeStep(written, error); });
    boost::asio::async_read(socket, boost::asio::buffer(received.get(), HeaderBytes),
        [self, received](const boost::system::error_code& error, std::size_t) { self->OnHandshakeStep(received, error); });
    Report("Confirming whether the connection is correct...");
}

void Connector::OnHandshakeStep(const std::shared_ptr<CommandHeader>& header, const boost::system::error_code& error)
{
    if (m_failed || !m_connection)
        return;
    if (error || header->type != 0) {
        Report("Failed to confirm.");
        Fail();
        return;
    }
    if (++m_handshakeCount > 1) {
        Report("Succeeded in confirming.");
        OnHandshakeDone();
    }
}

void Connector::OnHandshakeDone()
{
    std::shared_ptr<Connection> connection = m_connection;
    m_connection.reset();
    connection->Start();
}

ClientConnector::ClientConnector(RemoteEngine& engine)
    : Connector(engine)
    , m_resolver(engine.IoService())
{
}

std::int32_t ClientConnector::Connect(const std::string& host, const std::string& service)
{
    if (m_connection)
        return -1;
    CreateConnection();
    // No "configured addresses only" flag: it refuses loopback on machines
    // whose only interface is the loopback one.
    m_resolver.async_resolve(tcp::v4(), host, service, tcp::resolver::flags(),
        [self = shared_from_this()](const boost::system::error_code& error, const Endpoints& endpoints) {
            self->OnResolved(error, endpoints);
        });
    Report(("Trying to resolve the address (" + host + ":" + service + ") ...").c_str());
    return 0;
}

void ClientConnector::OnResolved(const boost::system::error_code& error, const Endpoints& endpoints)
{
    if (m_failed || !m_connection)
        return;
    if (error) {
        Report("Failed to resolve.");
        Fail();
        return;
    }
    Report("Succeeded in resolving.");
    Report("Trying to connect with the server...");
    ConnectTo(endpoints, endpoints.begin());
}

void ClientConnector::ConnectTo(Endpoints endpoints, Endpoints::const_iterator next)
{
    if (next == endpoints.end()) {
        Report("Failed to connect.");
        Fail();
        return;
    }
    const tcp::endpoint endpoint = next->endpoint();
    ++next;
    boost::system::error_code error;
    OpenClosedOnExec(m_connection->Socket(), endpoint.protocol(), error);
    if (error) {
        OnConnected(error, endpoints, next);
        return;
    }
    m_connection->Socket().async_connect(endpoint,
        [self = shared_from_this(), endpoints, next](const boost::system::error_code& error) {
            self->OnConnected(error, endpoints, next);
        });
}

void ClientConnector::OnConnected(const boost::system::error_code& error, Endpoints endpoints,
    Endpoints::const_iterator next)
{
    if (m_failed || !m_connection)
        return;
    if (!error) {
        Report("Succeeded in connecting.");
        ConfirmPeerAndHandshake(shared_from_this());
        return;
    }
    Report("Failed to connect.");
    if (next == endpoints.end()) {
        Fail();
        return;
    }
    Report("Trying to connect to the other address...");
    boost::system::error_code ignored;
    m_connection->Socket().close(ignored);
    ConnectTo(endpoints, next);
}

ServerConnector::ServerConnector(RemoteEngine& engine)
    : Connector(engine)
    , m_acceptor(engine.IoService())
{
}

std::int32_t ServerConnector::Listen(std::uint16_t port)
{
    if (m_connection)
        return -1;
    CreateConnection();
    boost::system::error_code error;
    m_acceptor.open(tcp::v4(), error);
    if (!error)
        SetClosedOnExec(m_acceptor.native_handle());
    if (!error)
        m_acceptor.bind(tcp::endpoint(tcp::v4(), port), error);
    if (!error)
        m_acceptor.listen(INT_MAX, error);
    if (error) {
        m_connection.reset();
        return -1;
    }
    m_acceptor.async_accept(m_connection->Socket(),
        [self = shared_from_this()](const boost::system::error_code& error) { self->OnAccept(error); });
    char text[64];
    std::snprintf(text, sizeof text, "Waiting for connection on port %d ...\n", port);
    Report(text);
    return 0;
}

void ServerConnector::OnAccept(const boost::system::error_code& error)
{
    if (m_failed || !m_connection)
        return;
    if (error) {
        Report("Failed to accept.");
        Fail();
        return;
    }
    SetClosedOnExec(m_connection->Socket().native_handle());
    Report("Connection accepted.");
    ConfirmPeerAndHandshake(shared_from_this());
}

} // namespace Kelvash::Detail
