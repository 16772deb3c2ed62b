#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Kelvash {
struct CommandHeader;
}

namespace Kelvash::Detail {

class Connection;
class RemoteEngine;

// Establishes one connection, confirms it with the 12-byte handshake and hands
// it to the engine. Progress is reported as texts through the engine.
class Connector {
public:
    explicit Connector(RemoteEngine& engine);
    virtual ~Connector();
    Connector(const Connector&) = delete;
    Connector& operator=(const Connector&) = delete;

    std::shared_ptr<Connection> CreateConnection();
    std::shared_ptr<Connection> GetConnection() const { return m_connection; }
    // Gives the attempt up quietly (network thread): its socket closes and
    // no later step goes on with it.
    void Abandon();

protected:
    // Runs the handshake when the peer belongs to this program's user;
    // otherwise the attempt fails without a byte sent.
    void ConfirmPeerAndHandshake(const std::shared_ptr<Connector>& self);
    void Handshake(const std::shared_ptr<Connector>& self);
    void OnHandshakeStep(const std::shared_ptr<CommandHeader>& header, const boost::system::error_code& error);
    void OnHandshakeDone();
    void Fail();
    void Report(const char* text);

    RemoteEngine& m_engine;
    std::shared_ptr<Connection> m_connection;
    std::int32_t m_handshakeCount = 0;
    bool m_failed = false;
};

class ClientConnector : public Connector, public std::enable_shared_from_this<ClientConnector> {
public:
    explicit ClientConnector(RemoteEngine& engine);

    std::int32_t Connect(const std::string& host, const std::string& service);

private:
    using Endpoints = boost::asio::ip::tcp::resolver::results_type;
    void OnResolved(const boost::system::error_code& error, const Endpoints& endpoints);
    void ConnectTo(Endpoints endpoints, Endpoints::const_iterator next);
    void OnConnected(const boost::system::error_code& error, Endpoints endpoints, Endpoints::const_iterator next);

    boost::asio::ip::tcp::resolver m_resolver;
};

class ServerConnector : public Connector, public std::enable_shared_from_this<ServerConnector> {
public:
    explicit ServerConnector(RemoteEngine& engine);

    std::int32_t Listen(std::uint16_t port);

private:
    void OnAccept(const boost::system::error_code& error);

    boost::asio::ip::tcp::acceptor m_acceptor;
};

} // namespace Kelvash::Detail
