#include "ScriptDebugger/Common/Detail/Connector.h"

#include "ScriptDebugger/Common/Command.h"
#include "ScriptDebugger/Common/Detail/Connection.h"
#include "ScriptDebugger/Common/Detail/RemoteEngine.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <climits>
#include <cstdio>

namespace Kelvash::Detail {

using boost::asio::ip::tcp;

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
        Handshake(shared_from_this());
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
    Report("Connection accepted.");
    Handshake(shared_from_this());
}

} // namespace Kelvash::Detail
