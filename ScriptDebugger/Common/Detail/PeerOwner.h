#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Kelvash::Detail {

// The user that owns the socket at the other end of a TCP connection on this
// machine, from the kernel's socket tables: the socket whose local end is
// `remote` and whose remote end is `local` (an accepted socket, or the
// request a listener has not accepted yet, both owned like the listener), or
// else a listener on `remote`. Nothing when the peer is not a socket of this
// machine.
// `tables` are the texts of the kernel's socket tables in the form of
// /proc/net/tcp and /proc/net/tcp6, heading line first.
std::optional<uid_t> LocalPeerOwner(const boost::asio::ip::tcp::endpoint& local,
    const boost::asio::ip::tcp::endpoint& remote, const std::vector<std::string>& tables);

// The same, from the tables of this process's network namespace.
std::optional<uid_t> LocalPeerOwner(
    const boost::asio::ip::tcp::endpoint& local, const boost::asio::ip::tcp::endpoint& remote);

// This process's TCP socket tables, IPv4 and IPv6; a table that cannot be
// read is empty.
std::vector<std::string> ReadSocketTables();

} // namespace Kelvash::Detail
