#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <optional>
#include <sys/types.h>

namespace Kelvash::Detail {

// The user that owns the socket at the other end of a TCP connection on this
// machine, from the kernel's socket tables: the socket whose local end is
// `remote` and whose remote end is `local` (an accepted socket, or the
// request a listener has not accepted yet, both owned like the listener), or
// else a listener on `remote`. Nothing when the peer is not a socket of this
// machine.
std::optional<uid_t> LocalPeerOwner(
    const boost::asio::ip::tcp::endpoint& local, const boost::asio::ip::tcp::endpoint& remote);

} // namespace Kelvash::Detail
